#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "rename_column" step: gives one column a new name in its place.
namespace loomtide::actions::rename_column {

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::rename_column
