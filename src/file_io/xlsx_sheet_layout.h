#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/table.h"
#include "file_io/xlsx_styles.h"

// How the columns of a written sheet are shown: their widths and their date formats.
namespace loomtide {

struct SheetLayout {
    /// Per column, its width in characters.
    std::vector<unsigned> widths;
    /// Per column, how its date-time cells are shown.
    std::vector<DateShown> dates;
};

/// Rows looked at to fit a column's width: enough to see what a column holds, few enough that
/// the width costs nothing next to writing a large sheet.
inline constexpr std::size_t WIDTH_SAMPLE_ROWS = 1000;
inline constexpr unsigned MIN_COLUMN_WIDTH = 8;
inline constexpr unsigned MAX_COLUMN_WIDTH = 60;

/// Each column's width fitted to the longest shown form among its name and its first 1,000
/// cells, plus room for the filter button, within 8 to 60 characters; a date-time cell counts
/// as it is shown. A column shows its date-times as dates when every one a workbook can hold as
/// a date falls at midnight, in a column of mixed kinds too.
SheetLayout lay_out_sheet(const Table& table);

/// What a sheet's markup holds before its cells: its view (the first sheet selected, the pane
/// frozen below the header) and its column widths.
void append_layout_before_cells(std::string& out, const SheetLayout& layout, bool first_sheet);
/// What it holds after them: the filter over the header and every row.
void append_layout_after_cells(std::string& out, const Table& table);

}  // namespace loomtide
