#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "remove_duplicates" step: drops every row that repeats an earlier row over chosen columns.
namespace loomtide::actions::remove_duplicates {

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::remove_duplicates
