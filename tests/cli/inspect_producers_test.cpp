#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace loomtide {
namespace {

using testing::read_file;
using testing::TempDir;

int run(const std::string& command) {
    return std::system(command.c_str());
}

// A workbook that openpyxl writes (shared strings, dates, booleans, reals, a missing marker)
// reads through `inspect` as openpyxl itself reads it back.
void expect_inspect_matches_openpyxl(const TempDir& dir, const std::string& book, const std::string& mode) {
    ASSERT_EQ(run(std::string(LOOMTIDE_PYTHON) + " " + LOOMTIDE_SCRIPTS_DIR + "/openpyxl_inspect_reference.py " + mode +
                  " '" + book + "' > '" + (dir / "expected.json").string() + "'"),
              0);
    ASSERT_EQ(run(std::string(LOOMTIDE_CLI_PATH) + " inspect '" + book + "' --sheet Orders > '" +
                  (dir / "actual.json").string() + "'"),
              0);
    const auto expected = nlohmann::json::parse(read_file(dir / "expected.json"));
    const auto actual = nlohmann::json::parse(read_file(dir / "actual.json"));
    std::vector<std::string> names;
    for (const auto& column : actual["columns"]) {
        names.push_back(column["name"]);
    }
    EXPECT_EQ(nlohmann::json(names), expected["names"]);
    EXPECT_EQ(actual["rows"], expected["rows"]) << actual["rows"].dump() << "\n" << expected["rows"].dump();
    EXPECT_EQ(actual["columns"][2]["kind"], "datetime");
    EXPECT_EQ(actual["columns"][3]["kind"], "boolean");
}

// Formulas written by openpyxl carry no cached value, so both readers see missing cells there.
TEST(InspectProducers, OpenpyxlWorkbookReadsAsOpenpyxlReadsIt) {
    TempDir dir;
    expect_inspect_matches_openpyxl(dir, (dir / "book.xlsx").string(), "");
}

// LibreOffice stores the results of the formulas it computed; those cached values are read.
TEST(InspectProducers, LibreOfficeWorkbookReadsAsOpenpyxlReadsIt) {
    TempDir dir;
    expect_inspect_matches_openpyxl(
        dir, std::string(LOOMTIDE_FIXTURES_DIR) + "/libreoffice/orders_saved_by_libreoffice.xlsx", "--read");
}

TEST(InspectProducers, FailuresPrintTheMessageAloneAndExitOne) {
    TempDir dir;
    testing::write_file(dir / "empty.csv", "");
    const std::string err = (dir / "err.txt").string();
    EXPECT_EQ(run(std::string(LOOMTIDE_CLI_PATH) + " inspect '" + (dir / "empty.csv").string() + "' 2> '" + err +
                  "' > /dev/null"),
              1 << 8);
    EXPECT_EQ(read_file(err), "This file is empty.\n");
    EXPECT_EQ(run(std::string(LOOMTIDE_CLI_PATH) + " inspect 2> /dev/null"), 2 << 8);
    EXPECT_EQ(run(std::string(LOOMTIDE_CLI_PATH) + " sheets a.csv --bogus 2> /dev/null"), 2 << 8);
}

}  // namespace
}  // namespace loomtide
