/*
 * Drops every row that group_rows marks as a repeat of an earlier row over the chosen columns,
 * keeps the rest in order, and reports how many rows went.
 */
#include "engine/actions/remove_duplicates.h"

#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/row_hashing.h"
#include "engine/common.h"

namespace loomtide::actions::remove_duplicates {

StepOutcome apply(const Table& table, const SettingValue& params) {
    const bool given = params.is_object() && params.contains("columns");
    // An absent "columns" becomes an empty array, which groups over every column; a "columns" that
    // is present but not an array fails the step.
    const SettingValue columns = given ? params["columns"] : SettingValue::array();
    if (!columns.is_array()) {
        throw WorkflowError("Remove duplicates has invalid column settings.");
    }
    std::vector<std::size_t> positions;
    positions.reserve(columns.size());
    for (const auto& entry : columns) {
        // Each listed name must resolve, so an unknown column fails the step before any grouping.
        positions.push_back(require_column_position(table, setting_as_text(entry)));
    }
    // One hashing pass; an empty list of positions groups over every column.
    const RowGroups groups = group_rows(table, positions);
    std::vector<std::uint8_t> keep(table.row_count());
    for (std::size_t row = 0; row < keep.size(); ++row) {
        // The first row of a group is not a repeat, so it survives: rows A, B, A keep rows 0 and
        // 1.
        keep[row] = groups.is_repeat(row) ? 0 : 1;
    }
    Table result = table.filter_rows(keep);
    const auto removed = static_cast<std::int64_t>(table.row_count() - result.row_count());
    return {std::move(result), group_thousands(removed) + " duplicate rows removed"};
}

}  // namespace loomtide::actions::remove_duplicates
