#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "keep_latest" step: one row per key, the newest (or oldest) by a date column.
namespace loomtide::actions::keep_latest {

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::keep_latest
