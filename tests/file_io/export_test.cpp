// Safe export: protection, same-file refusal, the messages in their order, the atomic replace and
// the CSV form.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/logging_setup.h"
#include "file_io/export.h"
#include "file_io/reading.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
namespace fs = std::filesystem;

// Returns the FileReadError message, or a marker when the action returns normally; other exception
// types pass through.
std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileReadError& error) {
        return error.what();
    }
    return "<no FileReadError>";
}

// Collects names starting with ".loomtide-" (rfind at 0 is a prefix test); a folder that does not
// exist gives an empty list.
std::vector<std::string> leftover_temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) {
        return names;
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name.rfind(".loomtide-", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

Table small_table() {
    // B's missing second cell is written as an empty field in the expected CSV below.
    return make_table({{"A", {I(1), I(2)}}, {"B", {T("x"), M()}}});
}

TEST(SanitizeFormulaCells, ProtectsFormulaLikeTextOnly) {
    const Table table = make_table(
        {{"Text",
          {T("=SUM(A1)"), T("+49 30 123"), T("-5"), T("@user"), T("  =1"), T("a=b"), T("5-3"), T(""), M(), I(-5)}},
         {"Number", {I(-5), I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8), I(9)}}});
    // Protected are text starting with =, + (a phone number), - and @, and "  =1" after leading
    // spaces: five in all. "a=b" and "5-3" are left alone because the sign is not first, and empty
    // or missing cells are untouched.
    const auto [safe, count] = sanitize_formula_cells(table);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(column_texts(safe, "Text"), (std::vector<std::string>{"'=SUM(A1)", "'+49 30 123", "'-5", "'@user",
                                                                    "'  =1", "a=b", "5-3", "", "<missing>", "-5"}));
    // The number -5 in the text column stays a number; the number column is never looked at.
    EXPECT_EQ(safe.cell(9, 0).kind(), CellKind::integer);
    // The untouched number column is shared with the input table, as the pointer comparison shows.
    EXPECT_EQ(safe.column(1), table.column(1));
    // The table given is unchanged.
    EXPECT_EQ(text_form(table.cell(0, 0)), "=SUM(A1)");
}

TEST(SanitizeFormulaCells, UnicodeWhitespaceBeforeTheSignCounts) {
    const Table table = make_table({{"T", {T("\xC2\xA0=1"), T("\xE2\x80\x83-2"), T("\xC3\xA9=1")}}});
    // A no-break space before "=" and an em space before "-" still count, giving 2, while "é=1"
    // stays as it was.
    const auto [safe, count] = sanitize_formula_cells(table);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(column_texts(safe, "T")[2], "\xC3\xA9=1");
}

TEST(SanitizeFormulaCells, ProtectsFormulaLikeColumnNamesInEveryExport) {
    TempDir dir;
    const std::string hyperlink = "=HYPERLINK(\"http://x\",\"y\")";
    const Table table = make_table({{hyperlink, {T("=1")}}, {" @who", {I(1)}}, {"a-b", {T("x")}}, {"-", {M()}}});
    const std::vector<std::string> protected_names = {"'" + hyperlink, "' @who", "a-b", "'-"};

    const auto [safe, count] = sanitize_formula_cells(table);
    // Counted are the cell "=1" and the names starting with "=", " @" and "-"; "a-b" is left
    // alone.
    EXPECT_EQ(count, 4);  // one cell and three names
    EXPECT_EQ(safe.names(), protected_names);
    EXPECT_EQ(table.name(0), hyperlink);

    EXPECT_EQ(save_table(table, dir / "out.csv"), 4);
    // The CSV starts with the UTF-8 byte order mark. The protected hyperlink name is quoted
    // because it holds commas and quotes, and its quotes are doubled.
    EXPECT_EQ(read_file(dir / "out.csv"),
              "\xEF\xBB\xBF"
              "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",' @who,a-b,'-\n'=1,1,x,\n");
    EXPECT_EQ(save_table(table, dir / "out.xlsx"), 4);
    EXPECT_EQ(read_table(dir / "out.xlsx").names(), protected_names);
    // Both sheets are counted: 4 + 4 = 8.
    EXPECT_EQ(save_workbook_sheets({{"One", table}, {"Two", table}}, dir / "split.xlsx"), 8);
    EXPECT_EQ(read_table(dir / "split.xlsx", "Two").names(), protected_names);
}

TEST(SamePath, RecognisesOneFileUnderOtherNames) {
    TempDir dir;
    write_file(dir / "data.csv", "a\n1\n");
    fs::create_directories(dir / "sub");
    // Recognised as one file are a path through "sub/..", a hard link and a symbolic link.
    EXPECT_TRUE(same_path(dir / "data.csv", dir / "sub" / ".." / "data.csv"));
    fs::create_hard_link(dir / "data.csv", dir / "link.csv");
    EXPECT_TRUE(same_path(dir / "data.csv", dir / "link.csv"));
    fs::create_symlink(dir / "data.csv", dir / "sym.csv");
    EXPECT_TRUE(same_path(dir / "sym.csv", dir / "data.csv"));
    EXPECT_FALSE(same_path(dir / "data.csv", dir / "other.csv"));
    // Neither exists: compared by their resolved absolute forms.
    EXPECT_TRUE(same_path(dir / "new" / "x.csv", dir / "sub" / ".." / "new" / "x.csv"));

    const auto previous = fs::current_path();
    // A relative path resolves against the current directory, which is restored afterwards.
    fs::current_path(dir.path());
    EXPECT_TRUE(same_path("data.csv", dir / "data.csv"));
    fs::current_path(previous);
}

TEST(SaveTable, MessagesComeInTheirOrder) {
    TempDir dir;
    write_file(dir / "source.csv", "A\n1\n");
    write_file(dir / "taken.csv", "old");
    // 501 empty columns, all named "c".
    const Table wide(std::vector<std::string>(501, "c"), std::vector<ColumnPtr>(501, make_column({})));
    struct Case {
        const char* what;
        std::optional<Table> table;
        fs::path target;
        std::optional<fs::path> source;
        std::string message;
    };
    // Order of the checks: a missing table first, then the column limit (before the same-source
    // check and the .txt extension), then the source, then an existing target, then the extension.
    const std::vector<Case> cases = {
        {"no table", std::nullopt, dir / "out.txt", dir / "out.txt", "There is no valid result to save."},
        {"limits before source and extension", wide, dir / "source.txt", dir / "source.csv",
         "This result has more than 500 columns, which exceeds the safe limit."},
        {"the source itself", small_table(), dir / "source.csv", dir / "source.csv",
         "Loomtide never overwrites the original file."},
        {"the source in another form", small_table(), dir / "." / "source.csv", dir / "sub" / ".." / "source.csv",
         "Loomtide never overwrites the original file."},
        {"existing target", small_table(), dir / "taken.csv", dir / "source.csv",
         "\"taken.csv\" already exists. Confirm replacement or choose another filename."},
        {"other extension", small_table(), dir / "result.TXT", std::nullopt,
         "Save the result as an .xlsx or .csv file."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(message_of([&] { save_table(c.table, c.target, c.source); }), c.message) << c.what;
    }
    // No file was changed or created by the refused saves, and no temporary was left behind.
    EXPECT_EQ(read_file(dir / "source.csv"), "A\n1\n");
    EXPECT_EQ(read_file(dir / "taken.csv"), "old");
    EXPECT_FALSE(fs::exists(dir / "result.TXT"));
    EXPECT_TRUE(leftover_temporaries(dir.path()).empty());
}

TEST(SaveTable, OverwriteReplacesTheWholeFile) {
    TempDir dir;
    write_file(dir / "out.csv", std::string(10000, 'z'));
    // With overwrite set, the 10000-byte file is replaced whole, leaving no trailing z's; 0 cells
    // needed protecting.
    EXPECT_EQ(save_table(small_table(), dir / "out.csv", std::nullopt, true), 0);
    EXPECT_EQ(read_file(dir / "out.csv"),
              "\xEF\xBB\xBF"
              "A,B\n1,x\n2,\n");
}

TEST(SaveTable, UpperCaseCsvIntoANewFolder) {
    TempDir dir;
    const fs::path target = dir / "new" / "deeper" / "result.CSV";
    // The upper-case .CSV is accepted and the missing folders are created.
    EXPECT_EQ(save_table(small_table(), target), 0);
    EXPECT_EQ(read_file(target),
              "\xEF\xBB\xBF"
              "A,B\n1,x\n2,\n");
    EXPECT_TRUE(leftover_temporaries(target.parent_path()).empty());
}

TEST(SaveTable, CsvFormOfEveryKind) {
    TempDir dir;
    const Table table = make_table({
        {"id", {I(1), I(-7), I(3)}},
        {"price", {R(3.0), R(0.1), M()}},
        {"ok", {B(true), B(false), B(true)}},
        {"when", {D(2024, 3, 31), D(2024, 3, 31, 17, 5, 9, 250000), M()}},
        {"note, with comma", {T("plain"), T("say \"hi\""), T("two\nlines")}},
        {"mixed", {T("=1"), I(5), T("")}},
    });
    // Reals keep ".0", booleans are True and False, and date-times show microseconds only when
    // nonzero. Fields with a comma, quote or newline are quoted. Only "=1" is protected, hence 1.
    EXPECT_EQ(save_table(table, dir / "out.csv"), 1);
    EXPECT_EQ(read_file(dir / "out.csv"),
              "\xEF\xBB\xBF"
              "id,price,ok,when,\"note, with comma\",mixed\n"
              "1,3.0,True,2024-03-31 00:00:00,plain,'=1\n"
              "-7,0.1,False,2024-03-31 17:05:09.250000,\"say \"\"hi\"\"\",5\n"
              "3,,True,,\"two\nlines\",\n");
}

TEST(SaveTable, WholeNumbersWithGapsAreWrittenAndReadBackWhole) {
    TempDir dir;
    const Table table = make_table({
        {"OrderID", {I(10259), M(), I(-3)}},
        {"Quantity", {M(), I(4), I(0)}},
        {"Price", {R(3.0), M(), R(2.5)}},
    });
    save_table(table, dir / "out.csv");
    // Integers are written without ".0" and gaps as empty fields; reading back from both CSV and
    // xlsx restores the cells and the column kinds.
    EXPECT_EQ(read_file(dir / "out.csv"),
              "\xEF\xBB\xBF"
              "OrderID,Quantity,Price\n10259,,3.0\n,4,\n-3,0,2.5\n");
    for (const char* name : {"out.csv", "out.xlsx"}) {
        save_table(table, dir / name, std::nullopt, true);
        const Table back = read_table(dir / name);
        for (std::size_t c = 0; c < table.column_count(); ++c) {
            EXPECT_EQ(kinded_cells(back, c), kinded_cells(table, c)) << name << " " << table.name(c);
            EXPECT_EQ(back.column(c)->kind(), table.column(c)->kind()) << name << " " << table.name(c);
        }
    }
}

TEST(SaveTable, OneColumnCsvKeepsItsEmptyRows) {
    TempDir dir;
    // A lone empty field would make an empty line, which reading skips as a blank line.
    save_table(make_table({{"Letter", {T("a"), M(), T("b"), M(), T("c")}}}), dir / "letters.xlsx");
    save_table(read_table(dir / "letters.xlsx"), dir / "letters.csv");
    EXPECT_EQ(column_texts(read_table(dir / "letters.csv"), "Letter"),
              (std::vector<std::string>{"a", "<missing>", "b", "<missing>", "c"}));

    save_table(make_table({{"", {T(""), T("x")}}}), dir / "unnamed.csv");
    // The empty name and the empty cell are written as "" so neither line is blank.
    EXPECT_EQ(read_file(dir / "unnamed.csv"),
              "\xEF\xBB\xBF"
              "\"\"\n\"\"\nx\n");
    // With more columns an empty row is a line of commas, as before.
    save_table(make_table({{"A", {M(), T("x")}}, {"B", {T(""), M()}}}), dir / "two.csv");
    EXPECT_EQ(read_file(dir / "two.csv"),
              "\xEF\xBB\xBF"
              "A,B\n,\nx,\n");
}

TEST(SaveTable, TextsStoredOnceAreWrittenAndProtectedLikeTextsStoredPerRow) {
    TempDir dir;
    const std::vector<Cell> values = {T("plain"), T("say \"hi\""), T("two\nlines"), T("a,b"), T("=1"), T(" -2"), M(),
                                      I(5)};
    std::vector<Cell> cells;
    // Steps of 3 through 8 values visit all 8; row 3 takes index 1 ("say \"hi\"") and row 4 takes
    // index 4 ("=1"), which the find below looks for side by side.
    for (std::size_t row = 0; row < 40; ++row) {
        cells.push_back(values[row * 3 % values.size()]);
    }
    const Table per_row = make_table({{"note", cells}});
    const Table stored_once = with_texts_stored_once(per_row);
    // Both forms must report the same protected count and write byte-identical files.
    EXPECT_EQ(save_table(stored_once, dir / "once.csv"), save_table(per_row, dir / "per_row.csv"));
    EXPECT_EQ(read_file(dir / "once.csv"), read_file(dir / "per_row.csv"));
    EXPECT_NE(read_file(dir / "once.csv").find("\"say \"\"hi\"\"\"\n'=1\n"), std::string::npos);
}

TEST(SaveTable, ZeroRowsGiveTheHeaderOnly) {
    TempDir dir;
    const Table empty = make_table({{"A", {}}, {"B", {}}});
    save_table(empty, dir / "empty.csv");
    EXPECT_EQ(read_file(dir / "empty.csv"),
              "\xEF\xBB\xBF"
              "A,B\n");
}

TEST(SaveTable, LogsCountsNeverNames) {
    TempDir dir;
    // The log goes to data/logs/loomtide.log under the given folder.
    configure_logging_in(dir / "data");
    const Table table = make_table({{"Secret", {T("=x"), T("y")}}});
    save_table(table, dir / "private-name.csv");
    save_workbook_sheets({{"North", table}, {"South", table}}, dir / "split.xlsx");
    detach_log_file();
    const std::string log = read_file(dir / "data" / "logs" / "loomtide.log");
    EXPECT_NE(log.find(" INFO Saved file_type=.csv rows=2 columns=1 protected_cells=1\n"), std::string::npos) << log;
    // Each sheet holds one "=x", so the split workbook reports protected_cells=2.
    EXPECT_NE(log.find(" INFO Saved split_workbook sheets=2 protected_cells=2\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("private-name"), std::string::npos);
    EXPECT_EQ(log.find("North"), std::string::npos);
}

TEST(AtomicWrite, WriterFailureLeavesTargetAndNoTemporary) {
    TempDir dir;
    write_file(dir / "out.xlsx", "old content");
    const auto failing = [](const fs::path& path) {
        write_file(path, "half");
        // The writer fails after writing part of the temporary; the target keeps its old content,
        // the temporary is removed, and the failure comes out as a FileReadError message.
        throw std::runtime_error("disk full");
    };
    EXPECT_EQ(message_of([&] { _atomic_write(dir / "out.xlsx", failing, true); }),
              "Loomtide could not save \"out.xlsx\". Close it in Excel and try again.");
    EXPECT_EQ(read_file(dir / "out.xlsx"), "old content");
    EXPECT_TRUE(leftover_temporaries(dir.path()).empty());

    // The writer receives an empty temporary file in the target's folder, named after its extension.
    fs::path seen;
    _atomic_write(
        dir / "fresh.csv",
        [&](const fs::path& path) {
            seen = path;
            EXPECT_EQ(fs::file_size(path), 0u);
            write_file(path, "new");
        },
        false);
    EXPECT_EQ(seen.parent_path(), dir.path());
    EXPECT_EQ(seen.filename().string().rfind(".loomtide-", 0), 0u);
    EXPECT_EQ(seen.extension(), ".csv");
    // The temporary name is ".loomtide-", eight characters, then the target's extension.
    EXPECT_EQ(seen.filename().string().size(), std::string(".loomtide-12345678.csv").size());
    EXPECT_EQ(read_file(dir / "fresh.csv"), "new");
    EXPECT_TRUE(leftover_temporaries(dir.path()).empty());
}

TEST(AtomicWrite, RefusesAnExistingTargetBeforeCreatingAnything) {
    TempDir dir;
    write_file(dir / "out.csv", "old");
    bool called = false;
    // With overwrite false and an existing target, the refusal comes before the writer is ever
    // called.
    EXPECT_EQ(message_of([&] {
                  _atomic_write(
                      dir / "out.csv", [&](const fs::path&) { called = true; }, false);
              }),
              "\"out.csv\" already exists. Confirm replacement or choose another filename.");
    EXPECT_FALSE(called);
}

TEST(AtomicWrite, ATargetThatCannotBeReplacedStaysAsItWas) {
    TempDir dir;
    // The target is a non-empty folder, so replacing it fails; the folder stays and no temporary
    // is left.
    fs::create_directories(dir / "busy.csv" / "inside");  // a folder cannot be replaced by a file
    EXPECT_EQ(message_of([&] { save_table(small_table(), dir / "busy.csv", std::nullopt, true); }),
              "Loomtide could not save \"busy.csv\". Close it in Excel and try again.");
    EXPECT_TRUE(fs::is_directory(dir / "busy.csv" / "inside"));
    EXPECT_TRUE(leftover_temporaries(dir.path()).empty());
}

}  // namespace
}  // namespace loomtide
