#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "calculate_column" step: adds a column computed from a formula, or replaces the column of
// that name in its place.
namespace loomtide::actions::calculate_column {

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::calculate_column
