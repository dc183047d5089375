/*
 * Builds test tables from cells through ColumnBuilder, so each column's kind is settled by finish,
 * and renders columns back as strings for comparison. D turns a civil date and time into a
 * datetime cell. with_texts_stored_once rebuilds every column with its texts interned in the new
 * builder's pool. kinded_cells shows kind and text form per row, column_texts only the text form.
 */
#include "support/table_builder.h"

#include <stdexcept>

#include "core/cell_ops.h"
#include "core/text_interner.h"

namespace loomtide::testing {

Cell D(int year, int month, int day, int hour, int minute, int second, int micro) {
    return Cell::datetime(to_datetime(CivilDateTime{year, month, day, hour, minute, second, micro}));
}

ColumnPtr make_column(const std::vector<Cell>& cells) {
    ColumnBuilder builder(cells.size());
    for (const auto& cell : cells) {
        builder.append(cell);
    }
    return builder.finish();
}

Table make_table(const std::vector<std::pair<std::string, std::vector<Cell>>>& columns) {
    std::vector<std::string> names;
    std::vector<ColumnPtr> built;
    for (const auto& [name, cells] : columns) {
        names.push_back(name);
        built.push_back(make_column(cells));
    }
    return Table(std::move(names), std::move(built));
}

Table with_texts_stored_once(const Table& table) {
    std::vector<ColumnPtr> columns;
    for (const auto& column : table.columns()) {
        ColumnBuilder builder(column->size());
        // The interner adds to this builder's pool, so equal texts of one column share one stored
        // entry.
        TextInterner interner(builder.pool());
        for (std::size_t row = 0; row < column->size(); ++row) {
            const CellRef cell = column->cell(row);
            if (cell.kind() == CellKind::text) {
                builder.append_pooled_text(interner.add(cell.as_text()));
            } else {
                builder.append(cell);
            }
        }
        // Passing the original kind keeps the rebuilt column's kind instead of settling it anew.
        columns.push_back(builder.finish(column->kind()));
    }
    return Table(table.names(), std::move(columns));
}

std::vector<std::string> kinded_cells(const Table& table, std::size_t column) {
    std::vector<std::string> out;
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        const CellRef cell = table.cell(row, column);
        out.push_back(cell.is_missing() ? "-" : std::string(cell_kind_name(cell.kind())) + ":" + text_form(cell));
    }
    return out;
}

std::vector<std::string> column_texts(const Table& table, const std::string& name) {
    const auto index = table.find(name);
    if (!index) {
        // An unknown name throws, so a misspelt column fails the test instead of yielding a list.
        throw std::runtime_error("no column " + name);
    }
    std::vector<std::string> out;
    const Column& column = *table.column(*index);
    for (std::size_t row = 0; row < column.size(); ++row) {
        out.push_back(column.is_missing(row) ? "<missing>" : text_form(column.cell(row)));
    }
    return out;
}

}  // namespace loomtide::testing
