#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "fill_empty" step: puts one value into the blank cells of a column.
namespace loomtide::actions::fill_empty {

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::fill_empty
