/*
 * Tests reading .xlsx workbooks into tables from end to end. Each test builds a workbook from XML
 * parts with write_workbook in a temporary directory, reads it back with read_table or
 * list_sheets, and compares the column names and the rendered cells. The WorkbookReading fixture
 * keeps one path, book.xlsx, which every read or failure call overwrites, so each call sees only
 * the workbook written just before it. Free tests check the number-format and precision helpers
 * directly, and the last test reads kept fixture workbooks. Refusals are checked by the exact
 * message of the FileReadError raised.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "file_io/reading.h"
#include "file_io/xlsx_dates.h"
#include "read_archive_builder.h"
#include "support/failure.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using testing::TempDir;
using testing::WorkbookParts;
using testing::worksheet;
using testing::write_workbook;
namespace fs = std::filesystem;

// The message of the FileReadError that a body raises, or "(no error)".
constexpr auto failure_of = &loomtide::testing::failure_message<FileReadError>;

// Renders one column of a table as a string per row: "kind:value" for a held cell and "-" for a
// missing one, as the expectations below show.
constexpr auto cells = &loomtide::testing::kinded_cells;

// Cell formats by index, as the tests' s attributes use them: 0 general, 1 built-in 14 (a date), 2
// the custom date and time 164, 3 the elapsed [h]:mm:ss 165, 4 built-in 21 (a time of day), 5 the
// number format 166, whose quoted word is only literal text, and 6 the date 167 behind a locale
// prefix. Reordering the xf elements changes what every s="n" below means.
const std::string STYLES =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"4\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\\ hh:mm:ss\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm:ss\"/><numFmt numFmtId=\"166\" formatCode=\"&quot;day&quot; 0.00\"/>"
    "<numFmt numFmtId=\"167\" formatCode=\"[$-409]mmm\\ yy;@\"/></numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
    "<xf numFmtId=\"21\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/></cellXfs></styleSheet>";

// A document type declaring entities that expand a thousand million times, and a root that
// holds `body` with the last entity used in it.
std::string entity_bomb(const std::string& root, const std::string& body_before, const std::string& body_after) {
    // Each entity from b to g is ten references to the one before it, so each letter multiplies
    // the length of a by ten. The body then uses g ten times.
    std::string declarations = "<!ENTITY a \"aaaaaaaaaa\">";
    for (char entity = 'b'; entity <= 'g'; ++entity) {
        const std::string previous = std::string("&") + static_cast<char>(entity - 1) + ";";
        std::string ten;
        for (int i = 0; i < 10; ++i) {
            ten += previous;
        }
        declarations += std::string("<!ENTITY ") + entity + " \"" + ten + "\">";
    }
    // `root` names the DOCTYPE, so body_before must open that element for the declarations to
    // apply. The ten &g; references go between body_before and body_after.
    return "<?xml version=\"1.0\"?><!DOCTYPE " + root + " [" + declarations + "]>" + body_before +
           "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;" + body_after;
}

// Gives each test a temporary directory and two helpers that write a workbook and then read it or
// capture the refusal.
class WorkbookReading : public ::testing::Test {
protected:
    // Writes `parts` to book.xlsx and reads the named sheet, or the reader's default sheet when no
    // name is given. An error from read_table propagates and fails the test.
    Table read(const WorkbookParts& parts, const std::optional<std::string>& sheet = std::nullopt) {
        write_workbook(dir_ / "book.xlsx", parts);
        return read_table(dir_ / "book.xlsx", sheet);
    }
    // Does the same write, but returns the message of the FileReadError the read raises, or "(no
    // error)" when it succeeds, so refusals can be compared as plain strings.
    std::string failure(const WorkbookParts& parts, const std::optional<std::string>& sheet = std::nullopt) {
        write_workbook(dir_ / "book.xlsx", parts);
        return failure_of([&] { read_table(dir_ / "book.xlsx", sheet); });
    }
    // Owns the temporary directory for the test's lifetime. Every workbook in a test lands at the
    // same path inside it.
    TempDir dir_;
};

TEST_F(WorkbookReading, ReadsEveryKindOfCellProducersWrite) {
    WorkbookParts parts;
    // Shared strings by index: 0 Name; 1 a rich string whose runs join into "Rich text" while the
    // phonetic run is left out; 2 the marker word NA; 3 a string holding the _x000D_ escape; 4
    // Value.
    parts.shared_strings =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"5\" uniqueCount=\"5\">"
        "<si><t>Name</t></si>"
        "<si><r><rPr><b/></rPr><t>Rich </t></r><r><t xml:space=\"preserve\">text</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh><phoneticPr fontId=\"1\"/></si>"
        "<si><t>NA</t></si><si><t>line_x000D_break</t></si><si><t>Value</t></si></sst>";
    parts.styles = STYLES;
    // Row 1 holds the names. Below it, column A mixes shared, inline, formula and error text, and
    // column B mixes every value type a producer writes.
    parts.sheets = {
        {"Data", worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>4</v></c></row>"
                           "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>42</v></c></row>"
                           "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\"><v>2.5</v></c></row>"
                           "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>inline</t></is></c>"
                           "<c r=\"B4\" t=\"b\"><v>1</v></c></row>"
                           "<row r=\"5\"><c r=\"A5\" t=\"str\"><f>A1&amp;\"!\"</f><v>Name!</v></c>"
                           "<c r=\"B5\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
                           "<row r=\"6\"><c r=\"A6\" t=\"s\"><v>3</v></c><c r=\"B6\"><f>2*3</f><v>6</v></c></row>"
                           "<row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r>"
                           "</is></c><c r=\"B7\"><v>1E+20</v></c></row>"
                           "<row r=\"8\"><c r=\"A8\" t=\"e\"><v>#N/A</v></c><c r=\"B8\"><v>-3.0</v></c></row>")}};
    const Table table = read(parts);
    EXPECT_EQ(table.names(), (std::vector<std::string>{"Name", "Value"}));
    // Traced row by row: NA and #N/A read as missing, the formula's cached "Name!" is kept rather
    // than evaluated, _x000D_ becomes a carriage return, and two inline runs join into "inline".
    EXPECT_EQ(cells(table, 0), (std::vector<std::string>{"text:Rich text", "-", "text:inline", "text:Name!",
                                                         "text:line\rbreak", "text:inline", "-"}));
    // -3.0 and the cached 6 read as integers, 1E+20 as a real, the boolean 1 as True, and the
    // #DIV/0! error as its shown text.
    EXPECT_EQ(cells(table, 1), (std::vector<std::string>{"integer:42", "real:2.5", "boolean:True", "text:#DIV/0!",
                                                         "integer:6", "real:1e+20", "integer:-3"}));
    // One text cell among numbers makes the whole column text, while each cell keeps its own kind
    // when rendered.
    EXPECT_EQ(table.column(1)->kind(), ColumnKind::text);
}

TEST_F(WorkbookReading, FollowsRowsAndCellsWithoutReferencesAndGaps) {
    WorkbookParts parts;
    parts.sheets = {{"S", worksheet(
                              // Empty rows before the header, a formatted cell without value.
                              "<row r=\"2\"><c r=\"A2\" s=\"0\"/></row>"
                              "<row r=\"3\"><c t=\"inlineStr\"><is><t>a</t></is></c><c/>"
                              "<c t=\"inlineStr\"><is><t>a</t></is></c></row>"
                              "<row><c><v>1</v></c><c><v>2</v></c></row>"
                              "<row r=\"6\"><c r=\"B6\"><v>3</v></c><c><v>4</v></c><c r=\"E6\"><v>5</v></c></row>"
                              "<row><c r=\"A7\"><v>6</v></c></row>"
                              "<row r=\"9\"><c r=\"A9\" s=\"0\"/></row>")}};
    const Table table = read(parts);
    // Row 3 is the header. The valueless B3 becomes "Unnamed: 1", the second "a" gets the suffix
    // ".1", and E6 widens the table to five columns. The row without r continues as row 4, and in
    // row 6 the cell without r after B6 lands in C6.
    EXPECT_EQ(table.names(), (std::vector<std::string>{"a", "Unnamed: 1", "a.1", "Unnamed: 3", "Unnamed: 4"}));
    // Row 5 is missing from the sheet: a row of missing cells; row 9 holds no value and ends nothing.
    EXPECT_EQ(cells(table, 0), (std::vector<std::string>{"integer:1", "-", "-", "integer:6"}));
    EXPECT_EQ(cells(table, 1), (std::vector<std::string>{"integer:2", "-", "integer:3", "-"}));
    EXPECT_EQ(cells(table, 2), (std::vector<std::string>{"-", "-", "integer:4", "-"}));
    EXPECT_EQ(cells(table, 3), (std::vector<std::string>{"-", "-", "-", "-"}));
    EXPECT_EQ(cells(table, 4), (std::vector<std::string>{"-", "-", "integer:5", "-"}));
    // Whole numbers stay whole across the gaps; a column of only missing cells is real.
    EXPECT_EQ(table.column(0)->kind(), ColumnKind::integer);
    EXPECT_EQ(table.column(3)->kind(), ColumnKind::real);
}

TEST_F(WorkbookReading, EmptyValuesReadAsMissingAndBlanksAroundNumbersAreIgnored) {
    struct Case {
        const char* cell;  // the cell under a header "h", above a row holding the text "end"
        const char* expected;
    };
    // Blanks around a shared-string index or a number are trimmed, so " 1 " selects "x" and " 7 "
    // reads as 7. An empty or absent value reads as missing whatever the cell type, with or
    // without a formula.
    const std::vector<Case> cases = {
        {"<c r=\"A2\" t=\"s\"><v/></c>", "-"},
        {"<c r=\"A2\" t=\"s\"><v></v></c>", "-"},
        {"<c r=\"A2\" t=\"s\"/>", "-"},
        {"<c r=\"A2\" t=\"s\"><v> 1 </v></c>", "text:x"},
        {"<c r=\"A2\" t=\"s\"><v>\n1\t</v></c>", "text:x"},
        {"<c r=\"A2\"><v/></c>", "-"},
        {"<c r=\"A2\"><v></v></c>", "-"},
        {"<c r=\"A2\" s=\"0\"/>", "-"},
        {"<c r=\"A2\"><v> 7 </v></c>", "integer:7"},
        {"<c r=\"A2\" t=\"n\"><v> 2.5\r\n</v></c>", "real:2.5"},
        {"<c r=\"A2\"><f>B1</f><v/></c>", "-"},
        {"<c r=\"A2\"><f>B1</f><v> 7 </v></c>", "integer:7"},
        {"<c r=\"A2\" t=\"str\"><f>B1</f><v></v></c>", "-"},
        {"<c r=\"A2\" t=\"str\"><f>B1</f></c>", "-"},
        {"<c r=\"A2\" t=\"b\"><f>TRUE()</f><v> 1 </v></c>", "boolean:True"},
    };
    WorkbookParts parts;
    parts.shared_strings =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>h</t></si>"
        "<si><t>x</t></si></sst>";
    for (const auto& c : cases) {
        parts.sheets = {
            {"S", worksheet(std::string("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\">") + c.cell +
                            "</row><row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>end</t></is>"
                            "</c></row>")}};
        write_workbook(dir_ / "book.xlsx", parts);
        // A refusal becomes a failure that names the cell, so the loop goes on to the remaining
        // cases.
        try {
            const Table table = read_table(dir_ / "book.xlsx");
            EXPECT_EQ(cells(table, 0), (std::vector<std::string>{c.expected, "text:end"})) << c.cell;
        } catch (const FileReadError& error) {
            ADD_FAILURE() << c.cell << " refused: " << error.what();
        }
    }
}

TEST_F(WorkbookReading, NumbersReadAsWrittenAroundTheWholeNumberLimits) {
    struct Case {
        const char* value;  // of a number cell under a header "h"
        const char* expected;
    };
    // The int64 bounds read as integers, and one past the maximum falls to the nearest double. A
    // point, a trailing point or an exponent still gives an integer when the value is whole, as
    // with "12.0", "1." and "1e3". "1e999" overflows to inf.
    const std::vector<Case> cases = {
        {"0", "integer:0"},
        {"-0", "integer:0"},
        {"-7", "integer:-7"},
        {"123456789012345678", "integer:123456789012345678"},
        {"-123456789012345678", "integer:-123456789012345678"},
        {"1234567890123456789", "integer:1234567890123456789"},
        {"9223372036854775807", "integer:9223372036854775807"},
        {"-9223372036854775808", "integer:-9223372036854775808"},
        {"00000000000000000000042", "integer:42"},
        {"9223372036854775808", "real:9.223372036854776e+18"},
        {"12.0", "integer:12"},
        {"-2.50", "real:-2.5"},
        {"0.1", "real:0.1"},
        {"1.", "integer:1"},
        {".5", "real:0.5"},
        {"1e3", "integer:1000"},
        {"1e999", "real:inf"},
        {"nan", "-"},
    };
    // A workbook whose number cell, under the header "h", holds `value`: in the column's first
    // row, or after a text that began the column.
    const auto book_with = [this](std::string_view value, bool after_a_text) {
        WorkbookParts parts;
        parts.shared_strings =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>h</t></si></sst>";
        // The inline text row has no r, so it becomes row 2, and the number, also without r,
        // becomes row 3.
        const std::string text = after_a_text ? "<row><c t=\"inlineStr\"><is><t>t</t></is></c></row>" : "";
        parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + text + "<row><c><v>" +
                                        std::string(value) + "</v></c></row>")}};
        write_workbook(dir_ / "book.xlsx", parts);
        return dir_ / "book.xlsx";
    };
    // Both placements are checked so that a number reads the same whether it starts the column or
    // follows text in it.
    for (const bool after_a_text : {false, true}) {
        for (const auto& c : cases) {
            std::vector<std::string> expected;
            if (after_a_text) {
                expected.push_back("text:t");
            }
            // For "nan" the only data row holds no value, so it is trailing and dropped. That
            // leaves just the text row, or nothing at all.
            if (c.expected != std::string("-")) {
                expected.push_back(c.expected);  // not a number is no value: its row ends nothing
            }
            try {
                EXPECT_EQ(cells(read_table(book_with(c.value, after_a_text)), 0), expected) << c.value;
            } catch (const FileReadError& error) {
                ADD_FAILURE() << c.value << " refused: " << error.what();
            }
        }
        // Signs, letters, inner blanks or a second point make the value no number at all, and the
        // whole read is refused instead of reading that cell as missing.
        for (const char* not_a_number : {"-", "1-", "12a", "--1", "1 2", "1.2.3", "+5", "1.5x"}) {
            EXPECT_THROW(read_table(book_with(not_a_number, after_a_text)), FileReadError) << not_a_number;
        }
    }
}

TEST_F(WorkbookReading, DecimalsReadAsTheNearestDouble) {
    // Decimals of every length up to beyond what a double holds exactly, some over 2^53 in all.
    std::vector<std::string> decimals = {"0.30000000000000004",  "9007199254740993.5",          "900719925474099.35",
                                         "1234567890.123456789", "0.0000000000000000000000001", "-0.001"};
    // A fixed seed and a linear congruential step make the 400 generated decimals the same on
    // every run.
    std::uint64_t seed = 42;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        std::string digits = std::to_string(seed >> 1);
        // Up to 19 digits come from seed >> 1, and the length falls between 2 and 19, so some
        // decimals carry more significant digits than a double holds.
        const std::size_t length = 2 + (seed >> 3) % 18;
        digits.resize(std::min(length, digits.size()));
        // The point lands between 1 and size - 1, so each side keeps at least one digit. About one
        // value in four is made negative.
        const std::size_t point = 1 + (seed >> 9) % (digits.size() - 1);
        decimals.push_back(((seed >> 7) % 4 == 0 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point));
    }
    // "x" is the only text and the only header, so every value row lands in column 0, and table
    // row i holds decimal i.
    std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    for (const auto& decimal : decimals) {
        rows += "<row><c><v>" + decimal + "</v></c></row>";
    }
    WorkbookParts parts;
    parts.sheets = {{"S", worksheet(rows)}};
    const Table table = read(parts);
    ASSERT_EQ(table.row_count(), decimals.size());
    for (std::size_t i = 0; i < decimals.size(); ++i) {
        // strtod's result is the reference, so exact equality asks the reader to round each
        // decimal to the same double, not just a close one.
        EXPECT_EQ(table.column(0)->real_at(i), std::strtod(decimals[i].c_str(), nullptr)) << decimals[i];
    }
}

TEST_F(WorkbookReading, TheHeaderIsTheFirstRowHoldingAWrittenValueAndKeepsMarkerWords) {
    const std::string value_row = "<row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"B3\"><v>2</v></c></row>";
    const std::string header_row =
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a</t></is></c>"
        "<c r=\"B2\" t=\"inlineStr\"><is><t>b</t></is></c></row>";
    struct Case {
        const char* label;
        std::string rows;
        std::vector<std::string> names;
    };
    // Rows holding only formatting or empty values, including the empty shared string at index 1,
    // are passed over. Marker words and error cells still count as written values and become
    // names. With data starting at B2, the empty column A is named "Unnamed: 0".
    const std::vector<Case> cases = {
        {"row 1 absent", header_row + value_row, {"a", "b"}},
        {"row 1 formatted only",
         "<row r=\"1\"><c r=\"A1\" s=\"0\"/><c r=\"B1\" s=\"0\"/></row>" + header_row + value_row,
         {"a", "b"}},
        {"row 1 empty values only",
         "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"B1\"><v/></c>"
         "<c r=\"C1\" t=\"inlineStr\"><is><t></t></is></c><c r=\"D1\" t=\"s\"><v>1</v></c></row>" +
             header_row + value_row,
         {"a", "b"}},
        {"marker words only, inline and shared",
         "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>NA</t></is></c><c r=\"B2\" t=\"s\"><v>0</v></c></row>" +
             value_row,
         {"NA", "N/A"}},
        {"error cells only",
         "<row r=\"2\"><c r=\"A2\" t=\"e\"><v>#N/A</v></c><c r=\"B2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>" +
             value_row,
         {"#N/A", "#DIV/0!"}},
        {"a marker word before the first name",
         "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"NULL\"</f><v>NULL</v></c>"
         "<c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
         "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>",
         {"NULL", "b"}},
        {"data starting at B2",
         "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
         "<row r=\"3\"><c r=\"B3\"><v>2</v></c></row>",
         {"Unnamed: 0", "b"}},
    };
    for (const auto& c : cases) {
        WorkbookParts parts;
        // Shared string 0 is the marker N/A and 1 is empty. The cases refer to both.
        parts.shared_strings =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>N/A</t></si>"
            "<si><t></t></si></sst>";
        parts.sheets = {{"S", worksheet(c.rows)}};
        const Table table = read(parts);
        EXPECT_EQ(table.names(), c.names) << c.label;
        // Every case holds 2 in column B below its names, so column 1 must read as exactly that
        // one integer, whichever row became the header.
        EXPECT_EQ(cells(table, 1), (std::vector<std::string>{"integer:2"})) << c.label;
    }
}

TEST_F(WorkbookReading, DropsTrailingRowsThatHoldOnlyMissingCells) {
    WorkbookParts parts;
    parts.shared_strings =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t></t></si></sst>";
    const std::string names =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>n</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>flag</t></is></c></row>";
    // Empty cached values of formulas and empty strings after the last value.
    const std::string trailing =
        "<row r=\"5\"><c r=\"A5\"><f>IF(B4,\"\",1)</f><v></v></c><c r=\"B5\" t=\"str\"><f>\"\"</f><v/></c></row>"
        "<row r=\"6\"><c r=\"A6\" t=\"s\"><v>0</v></c><c r=\"B6\" t=\"inlineStr\"><is><t></t></is></c></row>"
        "<row r=\"8\"><c r=\"C8\" t=\"str\"><f>\"\"</f><v></v></c></row>";
    // Rows 5, 6 and 8 follow the last value and hold only empty values, so they are dropped. C8 in
    // particular adds no third column.
    parts.sheets = {{"S", worksheet(names +
                                    "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"b\"><v>1</v></c></row>"
                                    "<row r=\"3\"><c r=\"A3\"><v>2</v></c><c r=\"B3\" t=\"b\"><v>0</v></c></row>" +
                                    trailing)}};
    Table table = read(parts);
    EXPECT_EQ(table.names(), (std::vector<std::string>{"n", "flag"}));
    EXPECT_EQ(cells(table, 0), (std::vector<std::string>{"integer:1", "integer:2"}));
    // With the trailing rows gone, column 1 holds only the booleans 1 and 0 and stays boolean.
    EXPECT_EQ(table.column(1)->kind(), ColumnKind::boolean);

    // Rows of missing cells between rows of values stay.
    parts.sheets = {
        {"S", worksheet(names +
                        "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
                        "<row r=\"3\"><c r=\"A3\"><f>\"\"</f><v></v></c><c r=\"B3\" t=\"s\"><v>0</v></c></row>"
                        "<row r=\"4\"><c r=\"A4\"><v>2</v></c></row>" +
                        trailing)}};
    // Row 3's empty formula and empty shared string make it all missing, yet it sits between rows
    // 2 and 4 and so stays.
    table = read(parts);
    EXPECT_EQ(cells(table, 0), (std::vector<std::string>{"integer:1", "-", "integer:2"}));
    EXPECT_EQ(cells(table, 1), (std::vector<std::string>{"-", "-", "-"}));
}

TEST_F(WorkbookReading, ReadsErrorCellsAsTheSpreadsheetShowsThemAndKeepsTheirRows) {
    struct Case {
        const char* error;  // the cached value of an error cell, one per row after a row holding 1
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"#DIV/0!", "text:#DIV/0!"},
        {"#VALUE!", "text:#VALUE!"},
        {"#REF!", "text:#REF!"},
        {"#NAME?", "text:#NAME?"},
        {"#NUM!", "text:#NUM!"},
        {"#NULL!", "text:#NULL!"},
        {"#SPILL!", "text:#SPILL!"},
        {"#GETTING_DATA", "text:#GETTING_DATA"},
        {"#N/A", "-"},  // a missing marker, its row kept all the same
    };
    std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>result</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>";
    std::vector<std::string> expected = {"integer:1"};
    // Error rows start at row 3, one per case, right after the value 1 in row 2.
    int r = 3;
    for (const auto& c : cases) {
        const std::string ref = "A" + std::to_string(r);
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"" + ref + "\" t=\"e\"><f>" + ref + "</f><v>" + c.error +
                "</v></c></row>";
        expected.push_back(c.expected);
        ++r;
    }
    // Trailing rows that hold only an #N/A or a marker word were written: they are rows too.
    rows += "<row r=\"30\"><c r=\"A30\" t=\"inlineStr\"><is><t>N/A</t></is></c></row>";
    // Row 2 and the nine error rows fill ten entries. Resizing to 29, for rows 2 to 30, pads the
    // absent rows 12 to 29 and the N/A in row 30 with missing.
    expected.resize(30 - 1, "-");
    WorkbookParts parts;
    parts.sheets = {{"S", worksheet(rows)}};
    const Table table = read(parts);
    EXPECT_EQ(cells(table, 0), expected);
    // The error texts make the column text; #N/A and the marker word read as missing without
    // changing that.
    EXPECT_EQ(table.column(0)->kind(), ColumnKind::text);
}

TEST_F(WorkbookReading, ReadsDatesAndTimesFromNumberFormats) {
    WorkbookParts parts;
    parts.styles = STYLES;
    const std::string header = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>when</t></is></c></row>";
    // Builds a sheet with the header "when" and one row per (style, value) pair from row 2 on. The
    // style is an index into the cell formats of STYLES.
    const auto one_column = [&](const std::vector<std::pair<int, std::string>>& values) {
        std::string rows = header;
        int r = 2;
        for (const auto& [style, value] : values) {
            rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" s=\"" +
                    std::to_string(style) + "\"><v>" + value + "</v></c></row>";
            ++r;
        }
        return worksheet(rows);
    };
    // Style 1 is the built-in date 14, and style 2 is the custom date and time 164.
    parts.sheets = {{"S", one_column({{1, "45382"},
                                      {2, "45382.7118171296"},  // 17:05:01 written with 15 significant digits
                                      {2, "45382.711817129632"},
                                      {1, "60"},
                                      {1, "61"},
                                      {1, "1"},
                                      {2, "45382.00001"},
                                      {2, "45382.5000001"}})}};
    Table table = read(parts);
    EXPECT_EQ(table.column(0)->kind(), ColumnKind::datetime);
    // Worked numbers: 45382 is 2024-03-31, and both spellings of 17:05:01 read as the same second.
    // 60 reads as 1900-02-28 and 61 as 1900-03-01. 0.00001 of a day is 0.864 s and 0.0000001 is
    // 0.00864 s, both kept to the microsecond.
    EXPECT_EQ(cells(table, 0),
              (std::vector<std::string>{"datetime:2024-03-31 00:00:00", "datetime:2024-03-31 17:05:01",
                                        "datetime:2024-03-31 17:05:01", "datetime:1900-02-28 00:00:00",
                                        "datetime:1900-03-01 00:00:00", "datetime:1900-01-01 00:00:00",
                                        "datetime:2024-03-31 00:00:00.864000", "datetime:2024-03-31 12:00:00.008640"}));

    // Under the 1904 system, serial 0 is 1904-01-01, and 43920, which reads as 2020-03-30 under
    // 1900, becomes 2024-03-31.
    parts.date1904 = true;
    parts.sheets = {{"S", one_column({{1, "0"}, {1, "43920"}})}};
    EXPECT_EQ(cells(read(parts), 0),
              (std::vector<std::string>{"datetime:1904-01-01 00:00:00", "datetime:2024-03-31 00:00:00"}));

    // Times of day and durations are held as text; numbers under other formats stay numbers.
    parts.date1904 = false;
    // Style 4 is the built-in time 21, 3 the elapsed [h]:mm:ss, 5 the number format with quoted
    // text and 6 the localized date. 0.25 under the date style 1 is a serial below one day and
    // reads as the time 06:00:00.
    parts.sheets = {{"S", one_column({{4, "0.71181712962963"}, {3, "1.5"}, {1, "0.25"}, {5, "2.5"}, {6, "45382"}})}};
    EXPECT_EQ(cells(read(parts), 0), (std::vector<std::string>{"text:17:05:01", "text:36:00:00", "text:06:00:00",
                                                               "real:2.5", "datetime:2024-03-31 00:00:00"}));

    // Serials beyond any date stay numbers (infinities too); one that underflows is midnight.
    parts.sheets = {{"S", one_column({{1, "1e385"}, {2, "-1e385"}, {1, "1.5e-2147483647"}, {2, "4.5e+2147483647"}})}};
    // 1.5e-2147483647 underflows to 0 and so reads as a time, as 0.25 did. The other three are
    // infinities and stay reals.
    EXPECT_EQ(cells(read(parts), 0), (std::vector<std::string>{"real:inf", "real:-inf", "text:00:00:00", "real:inf"}));
}

TEST_F(WorkbookReading, ReadsClockFormatsAsTheTimeOfDayAndOnlyBracketsAsElapsedTime) {
    struct Case {
        std::string format;  // a format code, or the number of a built-in format
        const char* serial;
        const char* expected;
    };
    // Clock formats show only the fraction of a day on a 24-hour clock, whatever AM/PM says: 12.3
    // keeps .3 of a day, which is 7.2 hours, 07:12:00. Bracketed formats count whole days too:
    // 12.3 days is 295.2 hours, 295:12:00.
    const std::vector<Case> cases = {
        {"hh:mm:ss AM/PM", "12.3", "text:07:12:00"},  // Excel shows 07:12:00 AM
        {"h:mm AM/PM", "0.8", "text:19:12:00"},
        {"18", "45382.8", "text:19:12:00"},  // h:mm AM/PM
        {"hh:mm:ss", "1.75", "text:18:00:00"},
        {"21", "2.71181712962963", "text:17:05:01"},  // h:mm:ss
        {"45", "0.0215625", "text:00:31:03"},         // mm:ss
        {"[$-409]h:mm:ss AM/PM;@", "0.25", "text:06:00:00"},
        {"h:mm:ss", "0.99999999999999", "text:00:00:00"},  // a hair before midnight is the next midnight
        {"h:mm:ss.000", "0.5000001", "text:12:00:00.008640"},
        {"[h]:mm:ss", "12.3", "text:295:12:00"},
        {"46", "1.5", "text:36:00:00"},  // [h]:mm:ss
        {"[mm]:ss", "12.3", "text:295:12:00"},
        {"[s]", "0.5", "text:12:00:00"},
        {"hh:mm:ss", "-0.5", "real:-0.5"},  // no clock shows a negative time
    };
    // A format given as digits names a built-in format and goes straight into cellXfs. Any other
    // code gets the custom id 164 + i in numFmts.
    std::string formats;
    std::string cell_formats = "<xf numFmtId=\"0\"/>";
    std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>when</t></is></c></row>";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string id = c.format;
        if (c.format.find_first_not_of("0123456789") != std::string::npos) {
            id = std::to_string(164 + i);
            formats += "<numFmt numFmtId=\"" + id + "\" formatCode=\"" + c.format + "\"/>";
        }
        cell_formats += "<xf numFmtId=\"" + id + "\"/>";
        // Case i sits in row i + 2 and uses cell format i + 1, because index 0 is the general
        // format ahead of them.
        const std::string r = std::to_string(i + 2);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" s=\"" + std::to_string(i + 1) + "\"><v>" + c.serial +
                "</v></c></row>";
    }
    WorkbookParts parts;
    parts.styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>" +
                   formats + "</numFmts><cellXfs>" + cell_formats + "</cellXfs></styleSheet>";
    parts.sheets = {{"S", worksheet(rows)}};
    const std::vector<std::string> read_cells = cells(read(parts), 0);
    // Every case is a value row, so a count mismatch means a row was lost or added, and the
    // per-case comparison below would go out of step.
    ASSERT_EQ(read_cells.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(read_cells[i], cases[i].expected) << cases[i].serial << " under " << cases[i].format;
    }
}

TEST_F(WorkbookReading, TakesThe1904DateSystemOnlyFromTheWorkbooksOwnProperties) {
    // Excel writes an extension of the same local name into nearly every workbook.
    const std::string excel_extension =
        "<extLst><ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\" "
        "xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\">"
        "<x15:workbookPr chartTrackingRefBase=\"1\"/></ext></extLst>";
    const std::string extension_claiming_1904 =
        "<extLst><ext uri=\"{0}\" xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\">"
        "<x15:workbookPr date1904=\"1\"/></ext></extLst>";
    // 43920 reads as 2020-03-30 under 1900 and as 2024-03-31 under 1904. A workbookPr in another
    // namespace, even one claiming date1904, must not switch the system. The workbook's own
    // element counts even under a prefix.
    struct Case {
        const char* label;
        bool date1904;
        std::string prefix;
        std::string extensions;
        const char* expected;  // serial 43920
    };
    const std::vector<Case> cases = {
        {"1900", false, "", "", "datetime:2020-03-30 00:00:00"},
        {"1904", true, "", "", "datetime:2024-03-31 00:00:00"},
        {"1904 and Excel's extension", true, "", excel_extension, "datetime:2024-03-31 00:00:00"},
        {"1904 under a prefix, and the extension", true, "x", excel_extension, "datetime:2024-03-31 00:00:00"},
        {"1900 and an extension claiming 1904", false, "", extension_claiming_1904, "datetime:2020-03-30 00:00:00"},
    };
    for (const auto& c : cases) {
        WorkbookParts parts;
        parts.styles = STYLES;
        parts.date1904 = c.date1904;
        parts.workbook_prefix = c.prefix;
        parts.workbook_extensions = c.extensions;
        parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>when</t></is></c></row>"
                                        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>43920</v></c></row>")}};
        EXPECT_EQ(cells(read(parts), 0), (std::vector<std::string>{c.expected})) << c.label;
    }
}

TEST(WrittenPrecision, HoldsForEveryNumberAndExponent) {
    struct Case {
        const char* text;
        double value;
        double precision;
    };
    // Each case pairs a written text with the double read from it. Infinity and zero give no
    // precision, and the exponents beyond int are the same texts the date test above reads.
    const std::vector<Case> cases = {
        {"45382.7118171296", 45382.7118171296, 0.5e-10},
        {"1.25", 1.25, 0.5e-14},
        {"1e385", HUGE_VAL, 0.0},
        {"0", 0.0, 0.0},
        // Exponents beyond int: read saturating, never overflowing.
        {"1.5e-2147483647", 1.5, 0.0},
        {"1.5e+99999999999999999999", 1.5, 0.5e-14},
    };
    for (const auto& c : cases) {
        // EXPECT_DOUBLE_EQ compares within four units in the last place.
        EXPECT_DOUBLE_EQ(written_precision(c.text, c.value), c.precision) << c.text;
    }
}

TEST(NumberFormats, TellDatesFromTimesAndNumbers) {
    struct Case {
        const char* code;
        NumberFormatKind kind;
    };
    // Quoted words, escaped letters such as \d, and bracketed colors are not date parts. Codes
    // with only clock parts, such as mm:ss or AM/PM forms, are times of day, while mmmm alone is a
    // date. A bracketed h, m or s marks elapsed time, even after a color.
    const std::vector<Case> cases = {
        {"General", NumberFormatKind::number},
        {"0.00", NumberFormatKind::number},
        {"#,##0 \"days\"", NumberFormatKind::number},
        {"[Red]0.0;[Blue]-0.0", NumberFormatKind::number},
        {"0.00E+00", NumberFormatKind::number},
        {"\\d0", NumberFormatKind::number},
        {"yyyy-mm-dd", NumberFormatKind::date},
        {"d/m/yyyy h:mm", NumberFormatKind::date},
        {"mmm yy", NumberFormatKind::date},
        {"[$-F800]dddd, mmmm dd, yyyy", NumberFormatKind::date},
        {"mmmm", NumberFormatKind::date},
        {"h:mm:ss AM/PM", NumberFormatKind::time_of_day},
        {"mm:ss.0", NumberFormatKind::time_of_day},
        {"h:mm A/P", NumberFormatKind::time_of_day},
        {"[$-409]h:mm:ss AM/PM;@", NumberFormatKind::time_of_day},
        {"[h]:mm:ss", NumberFormatKind::elapsed},
        {"[mm]:ss", NumberFormatKind::elapsed},
        {"[s]", NumberFormatKind::elapsed},
        {"[Red][h]:mm", NumberFormatKind::elapsed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_code_kind(c.code), c.kind) << c.code;
    }
    // Built-in ids: 14 and 22 are dates, 18, 21 and 45 are times of day, 46 is elapsed and 2 is a
    // number, matching how the reading tests above use them.
    EXPECT_EQ(builtin_format_kind(14), NumberFormatKind::date);
    EXPECT_EQ(builtin_format_kind(22), NumberFormatKind::date);
    EXPECT_EQ(builtin_format_kind(18), NumberFormatKind::time_of_day);
    EXPECT_EQ(builtin_format_kind(21), NumberFormatKind::time_of_day);
    EXPECT_EQ(builtin_format_kind(45), NumberFormatKind::time_of_day);
    EXPECT_EQ(builtin_format_kind(46), NumberFormatKind::elapsed);
    EXPECT_EQ(builtin_format_kind(2), NumberFormatKind::number);
}

TEST_F(WorkbookReading, ChoosesSheetsByNameInStoredOrder) {
    WorkbookParts parts;
    parts.sheets = {{"Zeta", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
                    {"Alpha &amp; co", worksheet("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")},
                    {"Empty", worksheet("")}};
    write_workbook(dir_ / "book.xlsx", parts);
    // Names come back in stored order, not sorted, with &amp; decoded.
    EXPECT_EQ(list_sheets(dir_ / "book.xlsx"), (std::vector<std::string>{"Zeta", "Alpha & co", "Empty"}));
    // Without a name, or with an empty one, the first sheet is read, and its only value, 1,
    // becomes the header name "1".
    EXPECT_EQ(read_table(dir_ / "book.xlsx").names(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(read_table(dir_ / "book.xlsx", "").names(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(read_table(dir_ / "book.xlsx", "Alpha & co").names(), (std::vector<std::string>{"2"}));
    // Matching is case-sensitive: a name that differs only in case is refused with the general
    // damaged-file message.
    EXPECT_EQ(failure_of([&] { read_table(dir_ / "book.xlsx", "alpha & co"); }),
              "Loomtide could not read \"book.xlsx\". The file may be damaged or locked.");
    // A sheet with no rows has no header, which has a message of its own.
    EXPECT_EQ(failure_of([&] { read_table(dir_ / "book.xlsx", "Empty"); }),
              "This file does not contain a readable header row.");
}

TEST_F(WorkbookReading, RefusesDamagedParts) {
    const std::string damaged = "Loomtide could not read \"book.xlsx\". The file may be damaged or locked.";
    WorkbookParts parts;
    // A worksheet cut off inside a value.
    parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>1")}};
    EXPECT_EQ(failure(parts), damaged);
    // A shared-string index 7 with no such string to point at.
    parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>")}};
    EXPECT_EQ(failure(parts), damaged);
    // A number cell holding letters.
    parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"A1\"><v>abc</v></c></row>")}};
    EXPECT_EQ(failure(parts), damaged);
    // Entity expansion is refused by the XML parser, not carried out.
    parts.sheets = {{"S", entity_bomb("worksheet", "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>",
                                      "</t></is></c></row></sheetData></worksheet>")}};
    EXPECT_EQ(failure(parts), damaged);
}

TEST_F(WorkbookReading, ReadsDeflatedPartsAndRefusesDamagedStreamsAndWrongChecks) {
    const std::string damaged = "Loomtide could not read \"book.xlsx\". The file may be damaged or locked.";
    std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1</v></c></row>";
    // Rows 2 to 3000 alternate shared strings 1 and 2 by parity and spread 0 to 999 over column B,
    // giving the deflated part a long, varied stream.
    for (int r = 2; r <= 3000; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r % 2 + 1) +
                "</v></c><c r=\"B" + n + "\"><v>" + std::to_string(r * 7919 % 1000) + "</v></c></row>";
    }
    WorkbookParts parts;
    parts.sheets = {{"S", worksheet(rows)}};
    parts.shared_strings = "<sst><si><t>Name</t></si><si><t>left</t></si><si><t>right</t></si></sst>";
    parts.deflated = true;
    const Table table = read(parts);
    ASSERT_EQ(table.names(), (std::vector<std::string>{"Name", "1"}));
    ASSERT_EQ(table.row_count(), 2999u);
    // Row 3 is the second data row, and 3 % 2 + 1 = 2 selects "right".
    EXPECT_EQ(cells(table, 0)[1], "text:right");
    // The last row: 3000 * 7919 % 1000 = 0.
    EXPECT_EQ(cells(table, 1)[2998], "integer:" + std::to_string(3000 * 7919 % 1000));

    struct Case {
        const char* what;
        bool deflated;
        std::function<void(testing::ArchiveEntry&)> alter;
    };
    // Each case copies the good workbook and changes the sheet's archive entry through
    // alter_sheets: its bytes, its CRC-32 or its declared size. 0x07 sets the final-block bit and
    // the reserved block type 3 in the first deflate block header.
    const std::vector<Case> cases = {
        {"a corrupted deflate stream", true, [](auto& e) { e.data[e.data.size() / 2] ^= 0x5A; }},
        {"a block type that does not exist", true, [](auto& e) { e.data[0] = static_cast<char>(0x07); }},
        {"a wrong CRC-32", true, [](auto& e) { e.crc = *e.crc ^ 1u; }},
        {"a stream cut before its last block", true, [](auto& e) { e.data.resize(e.data.size() * 2 / 3); }},
        {"a declared size above the inflated one", true, [](auto& e) { e.declared_size += 1; }},
        {"a declared size below the inflated one", true, [](auto& e) { e.declared_size -= 1; }},
        {"a stored part with a wrong CRC-32", false, [](auto& e) { e.crc = 0x12345678u; }},
        {"a stored part with a changed byte", false, [](auto& e) { e.data[e.data.size() / 2] ^= 0x01; }},
    };
    for (const auto& c : cases) {
        WorkbookParts altered = parts;
        // deflated decides whether the altered entry is compressed, so the last two cases damage
        // stored parts.
        altered.deflated = c.deflated;
        altered.alter_sheets = c.alter;
        EXPECT_EQ(failure(altered), damaged) << c.what;
    }
}

TEST_F(WorkbookReading, RefusesADocumentTypeInEveryPart) {
    const std::string damaged = "Loomtide could not read \"book.xlsx\". The file may be damaged or locked.";
    const std::string sst_open = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // A tiny, harmless entity: a document type is refused whatever its size.
    const std::string doctype = "<!DOCTYPE x [<!ENTITY n \"Name\">]>";
    const auto plain = [] {
        WorkbookParts parts;
        parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")}};
        parts.shared_strings =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t>Name</t></si></sst>";
        return parts;
    };
    // The unchanged workbook reads, so each refusal below comes from the one part its case
    // changes.
    ASSERT_EQ(read(plain()).names(), (std::vector<std::string>{"Name"}));

    struct Case {
        const char* part;
        std::function<void(WorkbookParts&)> change;
    };
    // workbook_doctype and relationships_doctype put the same declaration into the workbook and
    // relationships parts.
    const std::vector<Case> cases = {
        {"shared strings, an entity bomb",
         [&](WorkbookParts& p) { p.shared_strings = entity_bomb("sst", sst_open + "<si><t>", "</t></si></sst>"); }},
        {"shared strings, a small entity",
         [&](WorkbookParts& p) {
             p.shared_strings = "<?xml version=\"1.0\"?>" + doctype + sst_open + "<si><t>&n;</t></si></sst>";
         }},
        {"styles", [&](WorkbookParts& p) { p.styles = "<?xml version=\"1.0\"?>" + doctype + STYLES; }},
        {"workbook", [&](WorkbookParts& p) { p.workbook_doctype = doctype; }},
        {"relationships", [&](WorkbookParts& p) { p.relationships_doctype = doctype; }},
    };
    for (const auto& c : cases) {
        WorkbookParts parts = plain();
        c.change(parts);
        EXPECT_EQ(failure(parts), damaged) << c.part;
    }
}

TEST_F(WorkbookReading, RefusesRowsAndColumnsBeyondTheLimitsBeforeBuildingThem) {
    const std::string rows = "This file has more than 1,000,000 rows, which exceeds the safe limit.";
    const std::string columns = "This file has more than 500 columns, which exceeds the safe limit.";
    WorkbookParts parts;
    // Row 1 is the header, so row 1000001 makes 1,000,000 data rows, the most accepted. The rows
    // between read as missing rows.
    parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                    "<row r=\"1000001\"><c r=\"A1000001\"><v>1</v></c></row>")}};
    const Table full = read(parts);
    EXPECT_EQ(full.row_count(), 1'000'000u);
    EXPECT_EQ(cells(full, 0).back(), "integer:1");
    // Row 1000002 makes one data row too many.
    parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                    "<row r=\"1000002\"><c r=\"A1000002\"><v>1</v></c></row>")}};
    EXPECT_EQ(failure(parts), rows);
    // The same in a column that already holds a row.
    parts.sheets = {
        {"S", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
                        "<row r=\"1000001\"><c r=\"A1000001\"><v>2</v></c></row>")}};
    EXPECT_EQ(cells(read(parts), 0).back(), "integer:2");
    parts.sheets = {
        {"S", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
                        "<row r=\"1000002\"><c r=\"A1000002\"><v>1</v></c></row>")}};
    EXPECT_EQ(failure(parts), rows);
    // SF is column 19 * 26 + 6 = 500, the most accepted; SG is the 501st.
    parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"SF1\"><v>1</v></c></row>")}};
    EXPECT_EQ(read(parts).column_count(), 500u);
    parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\">"
                                    "<c r=\"SG2\"><v>1</v></c></row>")}};
    EXPECT_EQ(failure(parts), columns);
    // Rows are judged before columns, as the limits test does.
    parts.sheets = {{"S", worksheet("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>"
                                    "<row r=\"9000000\"><c r=\"A9000000\"><v>1</v></c></row>")}};
    // XFD also exceeds the column limit, but the rows message is the one reported.
    EXPECT_EQ(failure(parts), rows);
}

// Workbooks written by Excel 2007 (from the XlsxWriter test suite).
TEST(Excel2007Files, ReadAsExcelShowsThem) {
    // LOOMTIDE_FIXTURES_DIR comes from the build and points at the kept workbooks.
    const fs::path dir = fs::path(LOOMTIDE_FIXTURES_DIR) / "excel2007";
    const Table tutorial = read_table(dir / "excel_tutorial03.xlsx");
    EXPECT_EQ(tutorial.names(), (std::vector<std::string>{"Item", "Date", "Cost"}));
    EXPECT_EQ(cells(tutorial, 1).front(), "datetime:2013-01-13 00:00:00");
    EXPECT_EQ(cells(tutorial, 1).back(), "-");
    EXPECT_EQ(tutorial.column(2)->kind(), ColumnKind::integer);

    // These dates reach far past 2100 and still read as datetimes.
    EXPECT_EQ(cells(read_table(dir / "excel_date_1904.xlsx"), 0),
              (std::vector<std::string>{"datetime:1906-09-27 00:00:00", "datetime:1917-09-09 00:00:00",
                                        "datetime:1931-05-19 00:00:00", "datetime:2177-10-15 00:00:00",
                                        "datetime:4641-11-27 00:00:00"}));
    const Table dates = read_table(dir / "excel_date_formats.xlsx");
    // The first row holds a number, so its shown value 41333.5 becomes the name, and all six cells
    // below read as the same instant.
    EXPECT_EQ(dates.names(), (std::vector<std::string>{"41333.5"}));
    EXPECT_EQ(cells(dates, 0), std::vector<std::string>(6, "datetime:2013-02-28 12:00:00"));

    const Table formulas = read_table(dir / "excel_formula_results.xlsx");
    EXPECT_EQ(formulas.names(), (std::vector<std::string>{"2"}));
    // Error values read as Excel shows them, #N/A as missing; their rows all stay.
    EXPECT_EQ(cells(formulas, 0),
              (std::vector<std::string>{"text:Foo", "boolean:True", "boolean:False", "text:#DIV/0!", "-", "text:#NAME?",
                                        "text:#NULL!", "text:#NUM!", "text:#REF!", "text:#VALUE!", "text:#DIV/0!"}));

    EXPECT_EQ(cells(read_table(dir / "excel_rich_string.xlsx"), 0),
              (std::vector<std::string>{"text:Bar", "text:abcdefg"}));
    EXPECT_EQ(list_sheets(dir / "excel_sheet_names.xlsx"),
              (std::vector<std::string>{"Sheet 1", "Sheet 2", "Sheet!3", "Sheet\"4", "Sheet#5", "Sheet$6", "Sheet%7",
                                        "Sheet&8"}));
    const Table polish = read_table(dir / "excel_blank_rows_polish.xlsx");
    // The name is compared as UTF-8 bytes. The literal is split so that the escape \x93 does not
    // swallow the following D, which is also a hex digit.
    EXPECT_EQ(polish.names().front(),
              "W\xC5\x9AR\xC3\x93"
              "D NOCNEJ CISZY");
    // 24 rows remain, and the first holds a missing cell in column 0.
    EXPECT_EQ(polish.row_count(), 24u);
    EXPECT_EQ(cells(polish, 0).front(), "-");
}

}  // namespace
}  // namespace loomtide
