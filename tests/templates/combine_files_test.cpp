/*
 * Tests combine_files, which stacks CSV files into one table. It refuses too many, too few or too
 * large inputs before opening any, reads every file, then requires identical column layouts. It
 * can also add a SourceFile column and drop duplicate rows. message_of prefixes each message with
 * the error's kind name, so a test pins both which error was raised and its text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/errors.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"
#include "templates/combine_files.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

std::string message_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const LoomtideError& error) {
        return std::string(error.kind_name()) + ": " + error.what();
    }
    return "<no error>";
}

TEST(CombineFiles, CountAndSizeAreRefusedBeforeAnythingIsRead) {
    TempDir dir;
    // The paths name no files: a refusal that read them would report a reading failure instead.
    const std::vector<std::filesystem::path> fifty_one(51, dir / "absent.csv");
    EXPECT_EQ(message_of([&] { combine_files(fifty_one); }),
              "WorkflowError: Choose at most 50 files to combine at once.");
    // An empty list is refused as well.
    EXPECT_EQ(message_of([&] { combine_files({}); }), "WorkflowError: Choose at least one file to combine.");

    // Sparse files: their size counts, nothing of them is read.
    std::vector<std::filesystem::path> big;
    for (const char* name : {"a.csv", "b.csv", "c.csv"}) {
        write_file(dir / name, "");
        // Three files of 100,000,000 bytes each give 300,000,000 bytes, over the combined limit.
        std::filesystem::resize_file(dir / name, 100'000'000);
        big.push_back(dir / name);
    }
    EXPECT_EQ(message_of([&] { combine_files(big); }),
              "WorkflowError: The selected files exceed the combined safe limit of 250 MB.");
}

TEST(CombineFiles, StacksFilesInOrderWithTheirFileNames) {
    TempDir dir;
    write_file(dir / "January.csv", " Name ,Amount\nAnn,1\nBob,2\n");
    write_file(dir / "sub" / "February.csv", "Name,Amount\nCy,x\n");
    Table plain = combine_files({dir / "January.csv", dir / "sub" / "February.csv"});
    // The blanks around Name in the first header are trimmed, and the file in a subfolder joins by
    // its place in the list.
    EXPECT_EQ(plain.names(), (std::vector<std::string>{"Name", "Amount"}));
    EXPECT_EQ(column_texts(plain, "Name"), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(column_texts(plain, "Amount"), (std::vector<std::string>{"1", "2", "x"}));
    EXPECT_EQ(plain.column(1)->kind(), ColumnKind::text) << "numbers stacked with text make a text column";

    Table sourced = combine_files({dir / "January.csv", dir / "sub" / "February.csv"}, true);
    EXPECT_EQ(sourced.names(), (std::vector<std::string>{"SourceFile", "Name", "Amount"}));
    // SourceFile holds only the file name, without its folder, and comes first.
    EXPECT_EQ(column_texts(sourced, "SourceFile"),
              (std::vector<std::string>{"January.csv", "January.csv", "February.csv"}));

    EXPECT_EQ(combine_files({dir / "January.csv"}).row_count(), 2u) << "one file is enough";
}

TEST(CombineFiles, DuplicatesAcrossFilesSurviveWithTheirSource) {
    TempDir dir;
    write_file(dir / "a.csv", "K,V\n1,x\n1,x\n2,y\n");
    write_file(dir / "b.csv", "K,V\n1,x\n3,z\n");
    const std::vector<std::filesystem::path> paths = {dir / "a.csv", dir / "b.csv"};
    // The third argument drops duplicate rows across all files: 1,x appears three times and is
    // kept once.
    EXPECT_EQ(column_texts(combine_files(paths, false, true), "K"), (std::vector<std::string>{"1", "2", "3"}));
    Table sourced = combine_files(paths, true, true);
    // With SourceFile, the repeated 1,x inside a.csv still collapses, but the one in b.csv differs
    // by its source and stays.
    EXPECT_EQ(column_texts(sourced, "K"), (std::vector<std::string>{"1", "2", "1", "3"}));
    EXPECT_EQ(column_texts(sourced, "SourceFile"), (std::vector<std::string>{"a.csv", "a.csv", "b.csv", "b.csv"}));
}

TEST(CombineFiles, RefusesOtherLayoutsAfterEveryFileIsRead) {
    TempDir dir;
    write_file(dir / "a.csv", "A,B\n1,2\n");
    write_file(dir / "swapped.csv", "B,A\n2,1\n");
    write_file(dir / "extra.csv", "A,B,C\n1,2,3\n");
    write_file(dir / "has_source.csv", "SourceFile,A,B\nold.csv,1,2\n");
    const std::string layout = "WorkflowError: These files do not have the same columns in the same order.";
    // The same names in another order are refused just like an extra column.
    EXPECT_EQ(message_of([&] { combine_files({dir / "a.csv", dir / "swapped.csv"}); }), layout);
    EXPECT_EQ(message_of([&] { combine_files({dir / "a.csv", dir / "extra.csv"}); }), layout);
    // A reading failure in a later file is reported before the layout mismatch.
    EXPECT_EQ(message_of([&] {
                  combine_files({dir / "a.csv", dir / "swapped.csv", dir / "absent.csv"});
              }).rfind("FileReadError: ", 0),
              0u);
    // A file that already has the source column cannot receive another one.
    EXPECT_EQ(message_of([&] {
                  combine_files({dir / "a.csv", dir / "has_source.csv"}, true);
              }),
              "WorkflowError: This file already has a column named \"SourceFile\".");
    // Without add_source the existing column is kept, missing for the files that lack it.
    Table kept = combine_files({dir / "a.csv", dir / "has_source.csv"});
    EXPECT_EQ(kept.names(), (std::vector<std::string>{"SourceFile", "A", "B"}));
    EXPECT_EQ(column_texts(kept, "SourceFile"), (std::vector<std::string>{"<missing>", "old.csv"}));
}

}  // namespace
}  // namespace loomtide
