// Saving a split as one workbook per group: the plan of targets and its refusals, and writing
// that refuses before the first file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "file_io/reading.h"
#include "file_io/split_files.h"
#include "support/failure.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
namespace fs = std::filesystem;
using Groups = std::vector<std::pair<std::string, Table>>;

// Three one-row groups whose names become file stems; the plan's targets follow this order, and
// "Empty" is the name the tests create on disk beforehand.
Groups three_groups() {
    return {{"France", make_table({{"Amount", {I(1)}}})},
            {"france_2", make_table({{"Amount", {I(2)}}})},
            {"Empty", make_table({{"Amount", {I(3)}}})}};
}

// The folder is reached through a symlink, a "." and a trailing empty part, so the plan must
// resolve it to the canonical real folder; the file written there beforehand stays among the
// targets and is also listed as existing.
TEST(PlanSplitFiles, TargetsInTheResolvedFolderInGroupOrder) {
    TempDir dir;
    fs::create_directories(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    write_file(dir / "real" / "Empty.xlsx", "old");
    const SplitFiles files = plan_split_files(three_groups(), dir / "link" / "." / "");
    EXPECT_EQ(files.folder, fs::canonical(dir / "real"));
    const std::vector<fs::path> expected = {files.folder / "France.xlsx", files.folder / "france_2.xlsx",
                                            files.folder / "Empty.xlsx"};
    EXPECT_EQ(files.targets, expected);
    EXPECT_EQ(files.existing, std::vector<fs::path>{files.folder / "Empty.xlsx"});
}

TEST(PlanSplitFiles, RefusesTargetsOutsideTheFolderAndTheSource) {
    TempDir dir;
    Groups escaping = three_groups();
    // The second group's name climbs out of the folder, so the plan is refused with a
    // WorkflowError.
    escaping[1].first = "../outside";
    EXPECT_EQ(failure_message<WorkflowError>([&] { plan_split_files(escaping, dir.path()); }),
              "A split filename would leave the selected output folder.");
    // A source file at the first target's path makes the plan refuse with a FileReadError.
    write_file(dir / "France.xlsx", "source");
    EXPECT_EQ(
        failure_message<FileReadError>([&] { plan_split_files(three_groups(), dir.path(), dir / "France.xlsx"); }),
        "Loomtide never overwrites the original file.");
}

// France.xlsx comes first in group order, yet it is not written: the clash with Empty.xlsx is
// found before any file is made, and the old content stays.
TEST(WriteSplitFiles, AnExistingTargetIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    write_file(dir / "Empty.xlsx", "old");
    const Groups groups = three_groups();
    const SplitFiles files = plan_split_files(groups, dir.path());
    EXPECT_EQ(failure_message<FileReadError>([&] { write_split_files(groups, files); }),
              "\"Empty.xlsx\" already exists. Confirm replacement or choose another filename.");
    EXPECT_FALSE(fs::exists(dir / "France.xlsx"));
    EXPECT_EQ(read_file(dir / "Empty.xlsx"), "old");

    // With no source and true as the fourth argument the existing file is replaced; each file is
    // then read back and holds its own group's single cell.
    EXPECT_EQ(write_split_files(groups, files, std::nullopt, true), 0);
    for (const auto& [name, table] : groups) {
        EXPECT_EQ(read_table(dir / (name + ".xlsx")).cell(0, 0).as_integer(), table.cell(0, 0).as_integer()) << name;
    }
}

}  // namespace
}  // namespace loomtide
