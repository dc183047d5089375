#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "remove_empty_rows" step: blank text becomes missing, then rows with nothing in them go.
namespace loomtide::actions::remove_empty_rows {

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::remove_empty_rows
