#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "keep_columns" step: keeps only the listed columns, in the listed order.
namespace loomtide::actions::keep_columns {

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::keep_columns
