#include "engine/keep_latest.h"

#include <cstdint>
#include <vector>

#include "core/date_reading.h"
#include "core/errors.h"
#include "core/row_hashing.h"
#include "engine/actions/sort_rows.h"
#include "engine/common.h"

namespace loomtide {

LatestRecords keep_latest(const Table& table, const std::string& key, const std::string& date_column,
                          bool most_recent) {
    const std::size_t key_position = require_column_position(table, key);
    const std::size_t date_position = require_column_position(table, date_column);
    // The date reading is held beside the table, never added to it, so no input column can
    // be displaced by it.
    const DateReading reading = date_reading(*table.column(date_position));
    const ColumnPtr& dates = reading.dates;
    bool any_date = false;
    for (const CellKind kind : dates->kinds()) {
        if (kind == CellKind::datetime) {
            any_date = true;
            break;
        }
    }
    if (!any_date) {
        throw WorkflowError("Loomtide could not recognize dates in \"" + date_column + "\".");
    }
    // Dated rows newest (or oldest) first, ties in table order; undated rows after them.
    const RowIndices order = actions::sort_rows::sorted_order(*dates, !most_recent);
    const RowGroups keys = group_cells(*table.column(key_position));
    std::vector<std::uint8_t> seen(keys.group_count(), 0);
    RowIndices kept;
    kept.reserve(keys.group_count());
    for (const std::uint32_t row : order) {
        auto& flag = seen[keys.group_of_row[row]];
        if (flag == 0) {
            flag = 1;
            kept.push_back(row);
        }
    }
    return {table.gather_rows(kept), date_reading_statistics(reading, date_column)};
}

}  // namespace loomtide
