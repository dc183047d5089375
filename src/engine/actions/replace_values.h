#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "replace_values" step: replaces whole cells or parts of cells in one column, ignoring case.
namespace loomtide::actions::replace_values {

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::replace_values
