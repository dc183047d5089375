#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "delete_column" step: drops one column.
namespace loomtide::actions::delete_column {

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::delete_column
