#pragma once

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "clean_text" step: trims or changes the case of the text of one or more columns.
namespace loomtide::actions::clean_text {

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::clean_text
