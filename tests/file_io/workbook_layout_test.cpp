// Workbooks open ready to use: what a spreadsheet program sees of the header, the frozen pane,
// the filter, the column widths and the date formats (checked with openpyxl), the style sheet
// holding only what is used, and every written table read back unchanged by our own reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/cell_ops.h"
#include "file_io/export.h"
#include "file_io/reading.h"
#include "file_io/split_files.h"
#include "support/python_script.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
namespace fs = std::filesystem;

// Per sheet: the frozen pane, the filter's range, whether every header cell is bold with the
// header's fill and border, each column's width, and per column the kinds and number formats of
// its cells below the header; then the number formats and cell format count of the style sheet.
constexpr const char* LAYOUT_SCRIPT = R"py(import re, sys, zipfile, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print("sheet:" + sheet.title)
    print("freeze:" + str(sheet.freeze_panes))
    print("filter:" + str(sheet.auto_filter.ref))
    header = list(sheet[1])
    print("header:" + str(all(c.font.b and c.fill.fgColor.rgb == "FFDDEBF7" and c.border.bottom.style == "thin"
                              for c in header)))
    for letter, dimension in sorted(sheet.column_dimensions.items()):
        print("width:" + letter + "=" + str(dimension.width))
    for column in sheet.iter_cols(min_row=2):
        kinds = sorted(set(type(c.value).__name__ + " " + c.number_format for c in column if c.value is not None))
        if kinds:
            print("cells:" + column[0].column_letter + "=" + ", ".join(kinds))
with zipfile.ZipFile(sys.argv[1]) as archive:
    styles = archive.read("xl/styles.xml").decode()
    print("formats:" + ", ".join(re.findall(r'formatCode="([^"]*)"', styles)))
    print("cell formats:" + re.search(r'<cellXfs count="(\d+)"', styles).group(1))
)py";

// Every cell of every column, kind and text form, to compare a table read back with the
// table written.
void expect_same_table(const Table& back, const Table& written, const std::string& what) {
    ASSERT_EQ(back.names(), written.names()) << what;
    ASSERT_EQ(back.row_count(), written.row_count()) << what;
    for (std::size_t c = 0; c < written.column_count(); ++c) {
        EXPECT_EQ(back.column(c)->kind(), written.column(c)->kind()) << what << ": " << written.name(c);
        EXPECT_EQ(kinded_cells(back, c), kinded_cells(written, c)) << what << ": " << written.name(c);
    }
}

TEST(WorkbookLayout, HeaderPaneFilterWidthsAndDateFormats) {
    TempDir dir;
    const std::string email = "someone.with.a.long.name@example-company.com";  // 44 characters
    std::vector<Cell> ids;
    std::vector<Cell> emails;
    std::vector<Cell> notes;
    std::vector<Cell> days;
    std::vector<Cell> times;
    std::vector<Cell> mixed;
    std::vector<Cell> late;
    for (int row = 0; row < 1001; ++row) {
        ids.push_back(I(row));
        emails.push_back(row == 3 ? T(email) : T("a@b.org"));
        notes.push_back(row == 0 ? T(std::string(100, 'n')) : M());
        days.push_back(row % 2 ? D(2022, 1, 1 + row % 28) : M());
        times.push_back(row == 500 ? D(2022, 1, 1, 12, 30) : D(2022, 1, 2));
        mixed.push_back(row % 3 == 0 ? T("none yet") : row % 3 == 1 ? I(row) : D(2024, 2, 29, 8, 30));
        // Only the first 1,000 cells are measured: the long one after them is not.
        late.push_back(row == 1000 ? T(std::string(50, 'x')) : T("y"));
    }
    const Table table = make_table({{"id", ids},
                                    {"Customer email", emails},
                                    {"note", notes},
                                    {"day", days},
                                    {"when", times},
                                    {"mixed", mixed},
                                    {"late", late},
                                    {"price", std::vector<Cell>(1001, R(2.5))}});
    save_table(table, dir / "out.xlsx");
    EXPECT_EQ(run_python_script(LAYOUT_SCRIPT, dir / "out.xlsx", dir),
              "sheet:Sheet1\n"
              "freeze:A2\n"
              "filter:A1:H1002\n"
              "header:True\n"
              "width:A=8.0\n"   // a short column is widened to the least width
              "width:B=46.0\n"  // the longest text and room for the filter button
              "width:C=60.0\n"  // a very long text is cut to the greatest width
              "width:D=12.0\n"  // dates at midnight are shown as the date alone
              "width:E=21.0\n"  // with their time of day
              "width:F=21.0\n"
              "width:G=8.0\n"
              "width:H=8.0\n"
              "cells:A=int General\n"
              "cells:B=str General\n"
              "cells:C=str General\n"
              "cells:D=datetime yyyy-mm-dd\n"
              "cells:E=datetime yyyy-mm-dd hh:mm:ss\n"
              "cells:F=datetime yyyy-mm-dd hh:mm:ss, int General, str General\n"
              "cells:G=str General\n"
              "cells:H=float General\n"
              "formats:yyyy-mm-dd, yyyy-mm-dd hh:mm:ss\n"
              "cell formats:4\n");
    expect_same_table(read_table(dir / "out.xlsx"), table, "laid-out table");
}

TEST(WorkbookLayout, StyleSheetHoldsOnlyWhatIsUsed) {
    TempDir dir;
    struct Case {
        const char* what;
        Table table;
        const char* styles;
    };
    const std::vector<Case> cases = {
        {"no dates", make_table({{"n", {I(1)}}, {"t", {T("x")}}}), "formats:\ncell formats:2\n"},
        {"dates only", make_table({{"d", {D(2024, 1, 1)}}}), "formats:yyyy-mm-dd\ncell formats:3\n"},
        {"times only", make_table({{"d", {D(2024, 1, 1, 0, 0, 1)}}}), "formats:yyyy-mm-dd hh:mm:ss\ncell formats:3\n"},
        // A date before 1900 is written as its text and needs no date format.
        {"dates a workbook cannot hold", make_table({{"d", {D(1899, 12, 31, 23)}}}), "formats:\ncell formats:2\n"},
    };
    for (const auto& c : cases) {
        save_table(c.table, dir / "styles.xlsx", std::nullopt, true);
        const std::string out = run_python_script(LAYOUT_SCRIPT, dir / "styles.xlsx", dir);
        EXPECT_EQ(out.substr(out.find("formats:")), c.styles) << c.what << "\n" << out;
    }
}

TEST(WorkbookLayout, CsvDatesStayText) {
    TempDir dir;
    write_file(dir / "in.csv", "when,amount\n2022-01-01 00:00:00,5\n2022-01-02,6\n");
    const Table table = read_table(dir / "in.csv");
    save_table(table, dir / "out.xlsx");
    const std::string out = run_python_script(LAYOUT_SCRIPT, dir / "out.xlsx", dir);
    EXPECT_NE(out.find("cells:A=str General\n"), std::string::npos) << out;
    EXPECT_NE(out.find("formats:\n"), std::string::npos) << out;
    expect_same_table(read_table(dir / "out.xlsx"), table, "csv dates");
}

TEST(WorkbookLayout, EverySheetOfASplitIsLaidOut) {
    TempDir dir;
    const Table north = make_table({{"Region", {T("North"), T("North")}}, {"Day", {D(2024, 5, 1), D(2024, 5, 2)}}});
    const Table south = make_table({{"Region", {T("South")}}, {"Day", {D(2024, 5, 1, 9)}}});
    save_workbook_sheets({{"North", north}, {"South", south}}, dir / "split.xlsx");
    EXPECT_EQ(run_python_script(LAYOUT_SCRIPT, dir / "split.xlsx", dir),
              "sheet:North\nfreeze:A2\nfilter:A1:B3\nheader:True\nwidth:A=8.0\nwidth:B=12.0\n"
              "cells:A=str General\ncells:B=datetime yyyy-mm-dd\n"
              "sheet:South\nfreeze:A2\nfilter:A1:B2\nheader:True\nwidth:A=8.0\nwidth:B=21.0\n"
              "cells:A=str General\ncells:B=datetime yyyy-mm-dd hh:mm:ss\n"
              "formats:yyyy-mm-dd, yyyy-mm-dd hh:mm:ss\ncell formats:4\n");
    expect_same_table(read_table(dir / "split.xlsx", "North"), north, "north");
    expect_same_table(read_table(dir / "split.xlsx", "South"), south, "south");

    // A split into files lays out each file alike.
    save_split_files({{"North", north}, {"South", south}}, dir / "parts");
    const std::string south_file = run_python_script(LAYOUT_SCRIPT, dir / "parts" / "South.xlsx", dir);
    EXPECT_NE(south_file.find("freeze:A2\nfilter:A1:B2\nheader:True\nwidth:A=8.0\nwidth:B=21.0\n"), std::string::npos)
        << south_file;
}

TEST(WorkbookLayout, ZeroRowsFilterTheHeaderAlone) {
    TempDir dir;
    save_table(make_table({{"A", {}}, {"B", {}}}), dir / "empty.xlsx");
    const std::string out = run_python_script(LAYOUT_SCRIPT, dir / "empty.xlsx", dir);
    EXPECT_NE(out.find("freeze:A2\nfilter:A1:B1\nheader:True\n"), std::string::npos) << out;
}

// Read, written and read again: every sheet of every fixture workbook gives the table that was
// written (formula-like texts protected as every export does).
TEST(WorkbookLayout, FixtureWorkbooksReadBackAsWritten) {
    TempDir dir;
    int sheets = 0;
    for (const char* folder : {"excel2007", "libreoffice"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(LOOMTIDE_FIXTURES_DIR) / folder)) {
            if (entry.path().extension() != ".xlsx") {
                continue;
            }
            for (const std::string& sheet : list_sheets(entry.path())) {
                Table table;
                try {
                    table = read_table(entry.path(), sheet);
                } catch (const std::exception&) {
                    continue;  // sheets our reader refuses (empty ones) are not the writer's concern
                }
                const std::string what = entry.path().filename().string() + " / " + sheet;
                save_table(table, dir / "copy.xlsx", std::nullopt, true);
                expect_same_table(read_table(dir / "copy.xlsx"), sanitize_formula_cells(table).first, what);
                ++sheets;
            }
        }
    }
    EXPECT_GE(sheets, 8);
}

// A table the size of a large export, with every kind of cell: read back unchanged. A text held
// by many cells, or by cells of two columns, is shared once, beside the text form of a date
// before 1900 among the texts of a column.
TEST(WorkbookLayout, HundredThousandRowsReadBackAsWritten) {
    TempDir dir;
    std::vector<Cell> ids, customers, dates, amounts, flags, notes, notes_read;
    for (int row = 0; row < 100'000; ++row) {
        ids.push_back(I(1'000'000 + row));
        // Customers 977 to 1476 come only in the later rows.
        customers.push_back(T("customer " + std::to_string(row % 977 + (row < 60'000 ? 0 : 500))));
        dates.push_back(row % 50 == 0 ? M() : D(2020 + row % 5, 1 + row % 12, 1 + row % 28, row % 3 ? 0 : row % 24));
        amounts.push_back(R(row * 0.25 + 0.1));
        flags.push_back(B(row % 2 == 0));
        notes.push_back(row == 70'000 ? D(1850, 1, 1)
                                      : T(row % 3 ? "note " + std::to_string(row % 1200) : "customer 5"));
        notes_read.push_back(row == 70'000 ? T(text_form(notes.back())) : notes.back());
    }
    std::vector<std::pair<std::string, std::vector<Cell>>> columns = {{"OrderID", ids},     {"Customer", customers},
                                                                      {"OrderDate", dates}, {"Amount", amounts},
                                                                      {"Paid", flags},      {"Note", notes}};
    save_table(make_table(columns), dir / "large.xlsx");
    columns.back().second = notes_read;
    const Table read_back = make_table(columns);
    expect_same_table(read_table(dir / "large.xlsx"), read_back, "100,000 rows");
    // Column names, customers, notes (one of them a customer too) and the old date's text, each once.
    EXPECT_EQ(run_python_script(R"py(import re, sys, zipfile
texts = re.findall(r"<si><t[^>]*>([^<]*)</t></si>", zipfile.ZipFile(sys.argv[1]).read("xl/sharedStrings.xml").decode())
print(len(texts), len(set(texts)))
)py",
                                dir / "large.xlsx", dir),
              "2284 2284\n");
}

// The generated benchmark files, when their folder is named in BENCH_DATA.
TEST(WorkbookLayout, BenchmarkOrdersReadBackAsWritten) {
    const char* folder = std::getenv("BENCH_DATA");
    if (!folder || !*folder) {
        GTEST_SKIP() << "BENCH_DATA names no folder of generated orders";
    }
    TempDir dir;
    for (const char* name : {"orders_100k.xlsx", "orders_100k.csv"}) {
        const fs::path source = fs::path(folder) / name;
        if (!fs::exists(source)) {
            ADD_FAILURE() << name << " is missing from BENCH_DATA";
            continue;
        }
        const Table table = read_table(source);
        save_table(table, dir / "copy.xlsx", std::nullopt, true);
        expect_same_table(read_table(dir / "copy.xlsx"), sanitize_formula_cells(table).first, name);
    }
}

}  // namespace
}  // namespace loomtide
