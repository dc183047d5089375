/*
 * Replaces every blank cell of one column with a fill value built from the value parameter. Other
 * cells are kept as they are, and the column keeps its place. Blanks are counted first: with none,
 * the table is returned unchanged; otherwise the column is rebuilt row by row.
 */
#include "engine/actions/fill_empty.h"

#include <cstdint>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/format.h"
#include "engine/common.h"

namespace loomtide::actions::fill_empty {

namespace {

// The fill value as a cell: text fills text, numbers numbers, booleans booleans.
Cell fill_cell(const SettingValue& value) {
    // Null fills with empty text. Other types, such as arrays and objects, are refused.
    switch (value.type()) {
        case SettingValue::value_t::null:
            return Cell::text("");
        case SettingValue::value_t::string:
            return Cell::text(value.get<std::string>());
        case SettingValue::value_t::boolean:
            return Cell::boolean(value.get<bool>());
        case SettingValue::value_t::number_integer:
            return Cell::integer(value.get<std::int64_t>());
        case SettingValue::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            // Unsigned values above INT64_MAX, such as 2^63, cannot be integers and become reals,
            // losing precision past 2^53.
            return number <= static_cast<std::uint64_t>(INT64_MAX) ? Cell::integer(static_cast<std::int64_t>(number))
                                                                   : Cell::real(static_cast<double>(number));
        }
        case SettingValue::value_t::number_float:
            return Cell::real(value.get<double>());
        default:
            throw WorkflowError("This workflow contains invalid action settings.");
    }
}

}  // namespace

StepOutcome apply(const Table& table, const SettingValue& params) {
    const std::string name = require_column(table, setting(params, "column"));
    const std::size_t position = *table.find(name);
    const Column& column = *table.column(position);
    Cell fill = fill_cell(setting(params, "value"));
    // A number filled into a real column leaves it real, also when every cell was missing and
    // only whole numbers remain: 0 fills as 0.0.
    if (column.kind() == ColumnKind::real && fill.kind() == CellKind::integer) {
        fill = Cell::real(static_cast<double>(fill.ref().as_integer()));
    }
    std::int64_t count = 0;
    for (std::size_t row = 0; row < column.size(); ++row) {
        // The same is_blank test picks the cells replaced below, so the reported count matches the
        // cells filled.
        count += is_blank(column.cell(row)) ? 1 : 0;
    }
    const std::string statistics = group_thousands(count) + " empty values filled in " + name;
    // With nothing to fill, the original table is returned and the rebuild is skipped.
    if (count == 0) {
        return {table, statistics};
    }
    ColumnBuilder builder(column.size());
    for (std::size_t row = 0; row < column.size(); ++row) {
        if (is_blank(column.cell(row))) {
            builder.append(fill);
        } else {
            // Cells that are not blank are taken from the source column as they are.
            builder.append_from(column, row);
        }
    }
    return {table.with_column_replaced(position, builder.finish()), statistics};
}

}  // namespace loomtide::actions::fill_empty
