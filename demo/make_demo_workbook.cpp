// Builds the demo workbook from its text source with the program's own reader and writer:
//
//   make_demo_workbook SOURCE.csv TARGET.xlsx
//
// A text column whose every filled cell spells a date becomes a date column, as a workbook saved
// by a spreadsheet program holds its dates; every other column keeps the type the CSV reader gives it.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "core/cell_ops.h"
#include "core/table.h"
#include "file_io/export.h"
#include "file_io/reading.h"

namespace {

using loomtide::ColumnBuilder;
using loomtide::ColumnKind;
using loomtide::ColumnPtr;
using loomtide::DateTime;
using loomtide::Table;

/// The column as dates, or nothing when it holds no date text or a filled cell is not one.
ColumnPtr as_dates(const loomtide::Column& column) {
    ColumnBuilder dates(column.size());
    bool found = false;
    for (std::size_t row = 0; row < column.size(); ++row) {
        const loomtide::CellRef cell = column.cell(row);
        if (cell.is_missing()) {
            dates.append_missing();
            continue;
        }
        const std::optional<DateTime> date =
            cell.kind() == loomtide::CellKind::text ? loomtide::parse_date_text(cell.as_text()) : std::nullopt;
        if (!date) {
            return nullptr;
        }
        dates.append_datetime(*date);
        found = true;
    }
    return found ? dates.finish(ColumnKind::datetime) : nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_demo_workbook SOURCE.csv TARGET.xlsx\n");
        return 2;
    }
    try {
        const std::filesystem::path source = argv[1];
        const std::filesystem::path target = argv[2];
        Table table = loomtide::read_table(source);
        for (std::size_t index = 0; index < table.column_count(); ++index) {
            if (ColumnPtr dates = as_dates(*table.column(index))) {
                table = table.with_column_replaced(index, std::move(dates));
            }
        }
        std::filesystem::create_directories(target.parent_path());
        loomtide::save_table(table, target, source, true);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make_demo_workbook: %s\n", failure.what());
        return 1;
    }
}
