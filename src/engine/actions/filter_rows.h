#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The "filter" step: keeps the rows that meet one condition or several joined by AND or OR.
namespace loomtide::actions::filter_rows {

/// The text that text conditions compare: nothing for a missing cell, the digits of a whole
/// real without point or exponent (3.0 gives 3), else the text form without white space at
/// both ends.
std::optional<std::string> display_value(const CellRef& cell);

/// One truth value per row for one condition mapping ("column", "condition", "value").
std::vector<std::uint8_t> _condition_mask(const Table& table, const SettingValue& condition);

StepOutcome apply(const Table& table, const SettingValue& params);

}  // namespace loomtide::actions::filter_rows
