#include "engine/actions/keep_columns.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "engine/common.h"

namespace loomtide::actions::keep_columns {

StepOutcome apply(const Table& table, const SettingValue& params) {
    const SettingValue& columns = setting(params, "columns");
    if (!columns.is_array() || columns.empty()) {
        throw WorkflowError("Choose at least one column to keep.");
    }
    std::vector<std::size_t> positions;
    positions.reserve(columns.size());
    for (const auto& entry : columns) {
        const std::size_t position = require_column_position(table, setting_as_text(entry));
        // A column named twice is kept once, at its first place: a table never gets two
        // columns of one name from this step.
        if (std::find(positions.begin(), positions.end(), position) == positions.end()) {
            positions.push_back(position);
        }
    }
    const auto removed = static_cast<std::int64_t>(table.column_count() - positions.size());
    return {table.select_columns(positions), group_thousands(removed) + " columns removed"};
}

}  // namespace loomtide::actions::keep_columns
