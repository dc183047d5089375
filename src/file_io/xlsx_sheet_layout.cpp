/*
 * Decides how a written sheet's columns are shown and emits the markup around its cells.
 * lay_out_sheet comes first: it fits each column's width and picks its date display, and the date
 * choice also sets the width of date cells. append_layout_before_cells writes the view and the
 * widths ahead of the cell markup. append_layout_after_cells adds the filter once the cells are
 * written.
 */
#include "file_io/xlsx_sheet_layout.h"

#include <algorithm>
#include <string>

#include "core/cell_ops.h"
#include "core/text.h"
#include "file_io/xlsx_cell_refs.h"
#include "file_io/xlsx_serials.h"

namespace loomtide {

namespace {

// The header's filter button covers about two characters at the right of the cell.
constexpr unsigned FILTER_BUTTON_WIDTH = 2;
constexpr std::size_t DATE_LENGTH = 10;       // yyyy-mm-dd
constexpr std::size_t DATE_TIME_LENGTH = 19;  // yyyy-mm-dd hh:mm:ss

// A zero remainder is midnight for negative times too: -86,400,000,000 leaves 0.
bool at_midnight(DateTime value) noexcept {
    const std::int64_t rest = value.micros % MICROS_PER_DAY;
    return rest == 0;
}

// Returns date_time at the first holdable date-time off midnight. It returns date when every
// holdable one falls at midnight, and none when the column has none. Only datetime and text
// columns are looked at.
DateShown dates_shown(const Column& column) {
    if (column.kind() != ColumnKind::datetime && column.kind() != ColumnKind::text) {
        return DateShown::none;
    }
    const auto kinds = column.kinds();
    const auto payload = column.payload();
    DateShown shown = DateShown::none;
    for (std::size_t row = 0; row < kinds.size(); ++row) {
        if (kinds[row] != CellKind::datetime) {
            continue;
        }
        const DateTime value{static_cast<std::int64_t>(payload[row])};
        // A date-time before 1900 is written as its text form and has no format to choose.
        if (!datetime_to_serial(value)) {
            continue;
        }
        if (!at_midnight(value)) {
            return DateShown::date_time;
        }
        shown = DateShown::date;
    }
    return shown;
}

// The count of code points the cell shows. A missing cell shows nothing, and a date-time with a
// serial shows 10 or 19 by the column's choice. Any other cell, pre-1900 date-times included, is
// measured by its text form, built in the reused scratch string.
std::size_t shown_length(const Column& column, std::size_t row, DateShown dates, std::string& scratch) {
    switch (column.kinds()[row]) {
        case CellKind::missing:
            return 0;
        case CellKind::text:
            return codepoint_count(column.text_at(row));
        case CellKind::datetime:
            if (datetime_to_serial(DateTime{static_cast<std::int64_t>(column.payload()[row])})) {
                return dates == DateShown::date ? DATE_LENGTH : DATE_TIME_LENGTH;
            }
            break;
        default:
            break;
    }
    scratch.clear();
    append_text_form(scratch, column.cell(row));
    return codepoint_count(scratch);
}

}  // namespace

SheetLayout lay_out_sheet(const Table& table) {
    SheetLayout layout;
    layout.widths.reserve(table.column_count());
    layout.dates.reserve(table.column_count());
    std::string scratch;
    // Only the first WIDTH_SAMPLE_ROWS rows are measured, so a longer value further down is cut
    // off by the width.
    const std::size_t sampled = std::min(table.row_count(), WIDTH_SAMPLE_ROWS);
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        const Column& column = *table.column(c);
        const DateShown dates = dates_shown(column);
        std::size_t longest = codepoint_count(table.name(c));
        for (std::size_t row = 0; row < sampled; ++row) {
            longest = std::max(longest, shown_length(column, row, dates, scratch));
        }
        // Example: a name "Amount" (6) and a longest cell "12345.67" (8) give 8 + 2 = 10. An empty
        // column named "id" gives 4, which the clamp raises to 8.
        const std::size_t width = longest + FILTER_BUTTON_WIDTH;
        layout.widths.push_back(
            static_cast<unsigned>(std::clamp<std::size_t>(width, MIN_COLUMN_WIDTH, MAX_COLUMN_WIDTH)));
        layout.dates.push_back(dates);
    }
    return layout;
}

void append_layout_before_cells(std::string& out, const SheetLayout& layout, bool first_sheet) {
    const std::size_t columns = layout.widths.size();
    // Only the first sheet is marked selected.
    out += first_sheet ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
                       : "<sheetViews><sheetView workbookViewId=\"0\">";
    if (columns > 0) {
        // The header stays in sight while the rows scroll.
        out +=
            "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
            "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/>";
    }
    out += "</sheetView></sheetViews>";
    // A sheet with no columns gets neither the frozen pane, the widths nor a filter.
    if (columns == 0) {
        return;
    }
    out += "<cols>";
    for (std::size_t c = 0; c < columns; ++c) {
        // Column numbers are 1-based, and each column gets its own element with min equal to max.
        const std::string number = std::to_string(c + 1);
        out += "<col min=\"" + number + "\" max=\"" + number + "\" width=\"" + std::to_string(layout.widths[c]) +
               "\" customWidth=\"1\"/>";
    }
    out += "</cols>";
}

void append_layout_after_cells(std::string& out, const Table& table) {
    if (table.column_count() == 0) {
        return;
    }
    // The range runs from the header in row 1 to the last data row. With 10 rows it ends on row
    // 11.
    out += "<autoFilter ref=\"A1:" + column_letters(table.column_count() - 1) + std::to_string(table.row_count() + 1) +
           "\"/>";
}

}  // namespace loomtide
