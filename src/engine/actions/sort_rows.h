#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "sort" step: a stable sort by one column, missing cells last in both directions. A text
// column that reads wholly as dates, not all of them ISO, sorts by those dates.
namespace loomtide::actions::sort_rows {

/// The stable order of a column's rows in cell order, missing cells last in both directions.
/// Across kinds in one column: numbers, then booleans, then date-times, then texts.
RowIndices sorted_order(const Column& column, bool ascending);

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::sort_rows
