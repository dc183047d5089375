// Memory follows the bytes a file holds, never the sizes and counts it declares: a far cell or
// rows shorter than the header are weighed before they are padded out with missing cells, and a
// declared dimension or string count reserves nothing beyond what the bytes read could hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "file_io/reading.h"
#include "read_archive_builder.h"
#include "support/failure.h"
#include "support/peak_memory.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using testing::peak_memory_growth_of;
using testing::TempDir;
using testing::WorkbookParts;
using testing::worksheet;
using testing::write_file;
using testing::write_workbook;

constexpr auto failure_of = &loomtide::testing::failure_message<FileReadError>;
constexpr std::int64_t MB = 1 << 20;

const std::string TOO_SPARSE =
    "This file has too many empty cells to open safely. Delete the unused rows and columns, then try again.";

// A header row of `columns` inline names, then one number in column A of `far_row`, with a
// first row of one number before it when `first_row`.
std::string header_and_far_cell(int columns, int far_row, bool first_row = false) {
    std::string rows = "<row r=\"1\">";
    for (int c = 0; c < columns; ++c) {
        rows += "<c t=\"inlineStr\"><is><t>c" + std::to_string(c) + "</t></is></c>";
    }
    rows += "</row>";
    if (first_row) {
        rows += "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>";
    }
    const std::string r = std::to_string(far_row);
    return worksheet(rows + "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>1</v></c></row>");
}

// A header line of `columns` names, then `rows` lines of one field.
std::string header_and_short_rows(int columns, int rows) {
    std::string text = "c0";
    for (int c = 1; c < columns; ++c) {
        text += ",c" + std::to_string(c);
    }
    text += '\n';
    for (int r = 0; r < rows; ++r) {
        text += "x\n";
    }
    return text;
}

TEST(ReadBudget, CellsThatNoByteStandsForAreRefusedBeforeTheyAreBuilt) {
    TempDir dir;
    // 2.4 KB that once claimed 4.6 GB: 500 columns padded to a million rows.
    WorkbookParts far;
    far.sheets = {{"S", header_and_far_cell(500, 1'000'001)}};
    write_workbook(dir / "far.xlsx", far);
    far.sheets = {{"S", header_and_far_cell(500, 1'000'001, true)}};
    write_workbook(dir / "far-after-a-row.xlsx", far);
    write_file(dir / "short.csv", header_and_short_rows(500, 100'000));
    for (const char* name : {"far.xlsx", "far-after-a-row.xlsx", "short.csv"}) {
        EXPECT_EQ(failure_of([&] { read_table(dir / name); }), TOO_SPARSE) << name;
        EXPECT_LT(peak_memory_growth_of([&] { read_table(dir / name); }), 256 * MB) << name;
    }
}

TEST(ReadBudget, FewColumnsOverAFarCellOrShortRowsStillOpen) {
    TempDir dir;
    // A stray value far down a narrow sheet, as a slip of the hand leaves it.
    WorkbookParts far;
    far.sheets = {{"S", header_and_far_cell(8, 1'000'001)}};
    write_workbook(dir / "far.xlsx", far);
    const Table sheet = read_table(dir / "far.xlsx");
    EXPECT_EQ(sheet.row_count(), 1'000'000u);
    EXPECT_EQ(sheet.column_count(), 8u);

    write_file(dir / "short.csv", header_and_short_rows(500, 1'000));
    const Table csv = read_table(dir / "short.csv");
    EXPECT_EQ(csv.row_count(), 1'000u);
    EXPECT_EQ(csv.column_count(), 500u);
}

TEST(ReadBudget, DeclaredDimensionAndStringCountReserveNothing) {
    TempDir dir;
    WorkbookParts parts;
    parts.shared_strings =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2000000000\" "
        "uniqueCount=\"2000000000\"><si><t>Name</t></si><si><t>Ann</t></si></sst>";
    parts.sheets = {{"S",
                     "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                     "<dimension ref=\"A1:XFD1048576\"/><sheetData>"
                     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>7</v></c></row>"
                     "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>8</v></c></row>"
                     "</sheetData></worksheet>"}};
    write_workbook(dir / "declared.xlsx", parts);
    const Table table = read_table(dir / "declared.xlsx");
    EXPECT_EQ(table.names(), (std::vector<std::string>{"Name", "7"}));
    EXPECT_EQ(table.row_count(), 1u);
    EXPECT_LT(peak_memory_growth_of([&] { read_table(dir / "declared.xlsx"); }), 64 * MB);
}

}  // namespace
}  // namespace loomtide
