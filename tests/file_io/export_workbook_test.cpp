// The workbook form: what a spreadsheet program reads back from our .xlsx files (checked with
// openpyxl), the split workbook's sheet names and the values a workbook cannot hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "file_io/export.h"
#include "file_io/reading.h"
#include "file_io/xlsx_writer.h"
#include "support/python_script.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
namespace fs = std::filesystem;

// Every sheet as "name" then one line per row of cells "type:value" separated by "|", as
// openpyxl reads them (dates as datetime objects).
constexpr const char* DUMP_SCRIPT = R"(import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print("sheet:" + sheet.title)
    for row in sheet.iter_rows(values_only=True):
        cells = []
        for value in row:
            cells.append("None" if value is None else type(value).__name__ + ":" + repr(value))
        print("|".join(cells))
)";

// Every expected string below is compared whole against this output, so changing DUMP_SCRIPT's
// format changes each of them.
std::string dump_workbook(const fs::path& workbook, const TempDir& dir) {
    return run_python_script(DUMP_SCRIPT, workbook, dir);
}

// Returns the FileReadError text, or a sentinel when the action returns normally, so a missing
// refusal shows up as an unequal string. Other exception types are not caught here.
std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileReadError& error) {
        return error.what();
    }
    return "<no FileReadError>";
}

// rfind with position 0 can only match at the start, so this is a prefix test; only the folder's
// own entries are checked, not subfolders.
bool no_temporaries(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".loomtide-", 0) == 0) {
            return false;
        }
    }
    return true;
}

// The integer division gives 8796093022208. Text starting with "=" reads back with a leading
// apostrophe, a date without a time reads as midnight, and missing cells read as None without
// changing the column's kind.
TEST(WorkbookExport, CellsKeepTheirKinds) {
    TempDir dir;
    const Table table = make_table({
        {"id", {I(1), I(-7), I(9007199254740993LL / 1024)}},
        {"price", {R(2.5), M(), R(1e-05)}},
        {"ok", {B(true), B(false), B(true)}},
        {"when", {D(2024, 3, 31), D(2024, 3, 31, 17, 5, 9), D(1900, 1, 1, 12)}},
        {"mixed", {T("=SUM(A1)"), I(5), T("  padded  ")}},
        {"gap", {M(), T("x"), M()}},
        {"gapped id", {I(10259), M(), I(7)}},
    });
    EXPECT_EQ(save_table(table, dir / "out.xlsx"), 1);
    EXPECT_EQ(dump_workbook(dir / "out.xlsx", dir),
              "sheet:Sheet1\n"
              "str:'id'|str:'price'|str:'ok'|str:'when'|str:'mixed'|str:'gap'|str:'gapped id'\n"
              "int:1|float:2.5|bool:True|datetime:datetime.datetime(2024, 3, 31, 0, 0)|str:\"'=SUM(A1)\"|None|"
              "int:10259\n"
              "int:-7|None|bool:False|datetime:datetime.datetime(2024, 3, 31, 17, 5, 9)|int:5|str:'x'|None\n"
              "int:8796093022208|float:1e-05|bool:True|datetime:datetime.datetime(1900, 1, 1, 12, 0)|"
              "str:'  padded  '|None|int:7\n");
}

// 4611686018427387904 is 2^62, beyond the range a double holds exactly, so equal texts show
// integers do not pass through floating point. Quotes, CR LF, "&", "<" and a literal "_x0041_"
// must also come back unchanged.
TEST(WorkbookExport, ReadsBackThroughOurOwnReader) {
    TempDir dir;
    const Table table = make_table({
        {"id", {I(1), I(-7), I(4611686018427387904LL)}},
        {"price", {R(2.5), M(), R(0.1)}},
        {"ok", {B(true), B(false), B(true)}},
        {"when", {D(2024, 3, 31), D(2024, 3, 31, 17, 5, 9), D(1900, 2, 28, 6)}},
        {"mixed", {T("a, \"b\"\r\nc"), I(5), T(" z ")}},
        {"gap", {M(), T("_x0041_ & <x>"), M()}},
        {"gapped id", {M(), I(10259), I(-3)}},
    });
    // This guards the premise that a leading missing cell does not change the column's kind, so
    // the round trip compares against an integer column.
    ASSERT_EQ(table.column(6)->kind(), ColumnKind::integer);
    save_table(table, dir / "round.xlsx");
    const Table back = read_table(dir / "round.xlsx");
    ASSERT_EQ(back.names(), table.names());
    ASSERT_EQ(back.row_count(), 3u);
    // Per-cell kinds are checked as well as texts, so a missing cell must stay missing rather than
    // come back as empty text.
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        EXPECT_EQ(back.column(c)->kind(), table.column(c)->kind()) << table.name(c);
        EXPECT_EQ(column_texts(back, table.name(c)), column_texts(table, table.name(c))) << table.name(c);
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(back.cell(row, c).kind(), table.cell(row, c).kind()) << table.name(c) << " row " << row;
        }
    }
}

// openpyxl's repr escapes CR, LF and tab, hence the doubled backslashes. The empty text reads back
// as str '' rather than None, so it stays distinct from a missing cell. Multi-byte UTF-8,
// four-byte included, must survive unchanged.
TEST(WorkbookExport, TextsSurviveTheirXmlForm) {
    TempDir dir;
    const Table table = make_table({{"t",
                                     {T("a & b < c > d"), T("line\r\nbreak"), T("_x0041_"),
                                      T("caf\xC3\xA9 \xF0\x9F\x98\x80"), T(""), T("tab\there")}}});
    save_table(table, dir / "texts.xlsx");
    EXPECT_EQ(dump_workbook(dir / "texts.xlsx", dir),
              "sheet:Sheet1\n"
              "str:'t'\n"
              "str:'a & b < c > d'\n"
              "str:'line\\r\\nbreak'\n"
              "str:'_x0041_'\n"
              "str:'caf\xC3\xA9 \xF0\x9F\x98\x80'\n"
              "str:''\n"
              "str:'tab\\there'\n");
}

// 1899-12-31 23:59:59 is written as text in "YYYY-MM-DD hh:mm:ss" form while 1900-03-01 stays a
// date. The IEEE infinities from 1.0 / 0.0 become the texts "inf" and "-inf".
TEST(WorkbookExport, ValuesAWorkbookCannotHoldBecomeText) {
    TempDir dir;
    const Table table =
        make_table({{"when", {D(1899, 12, 31, 23, 59, 59), D(1900, 3, 1)}}, {"x", {R(1.0 / 0.0), R(-1.0 / 0.0)}}});
    save_table(table, dir / "old.xlsx");
    EXPECT_EQ(dump_workbook(dir / "old.xlsx", dir),
              "sheet:Sheet1\n"
              "str:'when'|str:'x'\n"
              "str:'1899-12-31 23:59:59'|str:'inf'\n"
              "datetime:datetime.datetime(1900, 3, 1, 0, 0)|str:'-inf'\n");
}

TEST(WorkbookExport, ZeroRowsGiveTheHeaderRowOnly) {
    TempDir dir;
    save_table(make_table({{"A", {}}, {"B", {}}}), dir / "empty.xlsx");
    EXPECT_EQ(dump_workbook(dir / "empty.xlsx", dir), "sheet:Sheet1\nstr:'A'|str:'B'\n");
}

// BEL (0x07) is not allowed in XML 1.0, so the workbook refuses it. The existing file keeps "old",
// the missing folder "new" is not created, and no ".loomtide-" temporary is left behind.
TEST(WorkbookExport, ForbiddenCharacterIsRefusedBeforeWriting) {
    TempDir dir;
    const Table bad = make_table({{"t", {T("ok"), T(std::string("bell\x07"))}}});
    write_file(dir / "out.xlsx", "old");
    EXPECT_EQ(message_of([&] { save_table(bad, dir / "out.xlsx", std::nullopt, true); }),
              "Loomtide could not save \"out.xlsx\". Close it in Excel and try again.");
    EXPECT_EQ(read_file(dir / "out.xlsx"), "old");
    EXPECT_EQ(message_of([&] { save_table(bad, dir / "new" / "out.xlsx"); }),
              "Loomtide could not save \"out.xlsx\". Close it in Excel and try again.");
    EXPECT_FALSE(fs::exists(dir / "new"));
    EXPECT_TRUE(no_temporaries(dir.path()));
    // The CSV form stores the character.
    save_table(bad, dir / "out.csv");
    // The CSV output begins with the byte-order mark and keeps the BEL byte as it is.
    EXPECT_EQ(read_file(dir / "out.csv"), "\xEF\xBB\xBFt\nok\nbell\x07\n");
}

TEST(WorkbookExport, PartsBeyondTheZipLimitGetZip64Records) {
    TempDir dir;
    std::vector<Cell> ids;
    std::vector<Cell> notes;
    // 300 rows push both the sheet and the shared strings well past the 1 KiB limit given below.
    for (int row = 0; row < 300; ++row) {
        ids.push_back(I(row * 7919));
        notes.push_back(T("note " + std::to_string(row * 104729)));
    }
    const Table table = make_table({{"id", ids}, {"note", notes}});
    // With the limit lowered to 1 KiB the sheet and the shared strings pass it, and so do the
    // offsets of the later parts and of the central directory, as they would past 4 GiB.
    write_file(dir / "large.xlsx", "");  // the writer fills an existing file, as in an atomic write
    write_file(dir / "plain.xlsx", "");
    WorkbookWriter({{"Sheet1", &table}}).write(dir / "large.xlsx", 1024);
    WorkbookWriter({{"Sheet1", &table}}).write(dir / "plain.xlsx");

    const std::string large = read_file(dir / "large.xlsx");
    // PK\x06\x06 is the Zip64 end-of-central-directory signature, expected only in the archive
    // written with the lowered limit.
    const std::string zip64_end("PK\x06\x06", 4);
    EXPECT_NE(large.find(zip64_end), std::string::npos);
    EXPECT_EQ(read_file(dir / "plain.xlsx").find(zip64_end), std::string::npos);
    // A part below the limit keeps the plain local header (version 2.0); the sheet's needs 4.5.
    EXPECT_EQ(large.substr(4, 2), std::string("\x14\x00", 2));
    const std::size_t sheet_name = large.find("xl/worksheets/sheet1.xml");
    ASSERT_NE(sheet_name, std::string::npos);
    // The 30-byte fixed local header ends just before the name, and its version-needed field sits
    // at offset 4 within it; 0x2D is 45, version 4.5.
    EXPECT_EQ(large.substr(sheet_name - 30 + 4, 2), std::string("\x2D\x00", 2));

    // Read back alike by our reader (libzip) and by openpyxl (Python's zipfile).
    const Table back = read_table(dir / "large.xlsx");
    EXPECT_EQ(column_texts(back, "id"), column_texts(table, "id"));
    EXPECT_EQ(column_texts(back, "note"), column_texts(table, "note"));
    // Both archives must read identically through openpyxl, so the Zip64 records change only the
    // container, not the content.
    EXPECT_EQ(dump_workbook(dir / "large.xlsx", dir), dump_workbook(dir / "plain.xlsx", dir));
}

// The 40-character name is cut to its first 31 characters, sheets keep the given order, an
// upper-case ".XLSX" target is accepted, and text starting with "-" gains the same apostrophe as
// "=".
TEST(SplitWorkbook, SheetsInOrderWithNamesCutTo31) {
    TempDir dir;
    const std::string long_name(40, 'N');
    const Table north = make_table({{"Region", {T("North")}}, {"Amount", {I(3)}}});
    const Table south = make_table({{"Region", {T("-South")}}, {"Amount", {I(4)}}});
    EXPECT_EQ(save_workbook_sheets({{long_name, north}, {"South", south}}, dir / "split.XLSX"), 1);
    EXPECT_EQ(dump_workbook(dir / "split.XLSX", dir), "sheet:" + std::string(31, 'N') +
                                                          "\n"
                                                          "str:'Region'|str:'Amount'\n"
                                                          "str:'North'|int:3\n"
                                                          "sheet:South\n"
                                                          "str:'Region'|str:'Amount'\n"
                                                          "str:\"'-South\"|int:4\n");
}

TEST(SplitWorkbook, RefusalsComeBeforeAnythingIsWritten) {
    TempDir dir;
    write_file(dir / "source.xlsx", "source");
    const Table table = make_table({{"A", {I(1)}}});
    const std::string could_not = "Loomtide could not save \"split.xlsx\". Close it in Excel and try again.";
    const std::string prefix(31, 'p');
    // "what" labels the failing case in the test output.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Table>> sheets;
        fs::path target;
        std::string message;
    };
    // Two names of 31 'p' characters followed by "1" and "2" become identical once cut to 31, and
    // "North" and "NORTH" count as the same name.
    const std::vector<Case> cases = {
        {"not a workbook", {{"A", table}}, dir / "split.csv", "Save the split workbook as an .xlsx file."},
        {"the source", {{"A", table}}, dir / "source.xlsx", "Loomtide never overwrites the original file."},
        {"no sheets", {}, dir / "split.xlsx", could_not},
        {"names alike in 31 characters", {{prefix + "1", table}, {prefix + "2", table}}, dir / "split.xlsx", could_not},
        {"names differing by case", {{"North", table}, {"NORTH", table}}, dir / "split.xlsx", could_not},
        {"brackets", {{"a[1]", table}}, dir / "split.xlsx", could_not},
        {"slash", {{"a/b", table}}, dir / "split.xlsx", could_not},
        {"empty name", {{"", table}}, dir / "split.xlsx", could_not},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(message_of([&] { save_workbook_sheets(c.sheets, c.target, dir / "source.xlsx"); }), c.message)
            << c.what;
    }
    // Checked after all the cases, this shows that no refusal created the target, touched the
    // source or left a temporary behind.
    EXPECT_FALSE(fs::exists(dir / "split.xlsx"));
    EXPECT_EQ(read_file(dir / "source.xlsx"), "source");
    EXPECT_TRUE(no_temporaries(dir.path()));
}

// The first sheet is valid, so the 32768-character cell in the second sheet alone refuses the
// whole save and nothing is written.
TEST(SplitWorkbook, ATableBeyondALimitStopsTheSave) {
    TempDir dir;
    const Table too_long = make_table({{"T", {T(std::string(32768, 'x'))}}});
    EXPECT_EQ(message_of([&] {
                  save_workbook_sheets({{"A", make_table({{"A", {I(1)}}})}, {"B", too_long}}, dir / "split.xlsx");
              }),
              "This result contains text longer than 32,767 characters in one cell.");
    EXPECT_FALSE(fs::exists(dir / "split.xlsx"));
}

}  // namespace
}  // namespace loomtide
