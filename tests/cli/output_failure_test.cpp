// Output that cannot be written is a failure: a full disk must never end in exit status 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace loomtide {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(CliOutput, AFullDiskGivesAMessageAndStatusOne) {
    TempDir dir;
    write_file(dir / "t.csv", "Region,Qty\nNorth,3\nSouth,\n");
    // Enough rows that the JSON fills the output buffer several times before the end.
    std::string many = "Id,Note\n";
    for (int row = 0; row < 60000; ++row) {
        many += std::to_string(row) + ",some text to make the line longer\n";
    }
    write_file(dir / "many.csv", many);
    const std::string csv = " '" + (dir / "t.csv").string() + "'";
    const std::string commands[] = {
        "inspect" + csv,
        "inspect" + csv + " --summary",
        "inspect '" + (dir / "many.csv").string() + "'",
        "findings" + csv,
        "sheets" + csv,
        "--version",
        "--help",
    };
    const std::string err = (dir / "err.txt").string();
    for (const std::string& command : commands) {
        const int status = std::system(
            ("'" + std::string(LOOMTIDE_CLI_PATH) + "' " + command + " > /dev/full 2> '" + err + "'").c_str());
        EXPECT_EQ(status, 1 << 8) << command;
        EXPECT_EQ(read_file(err), "Loomtide could not write its output: No space left on device.\n") << command;
    }
    // The same commands succeed when their output has somewhere to go.
    EXPECT_EQ(std::system(("'" + std::string(LOOMTIDE_CLI_PATH) + "' inspect" + csv + " > /dev/null").c_str()), 0);
}

}  // namespace
}  // namespace loomtide
