#pragma once

#include <string>
#include <vector>

#include "core/models.h"
#include "core/table.h"

namespace loomtide {

/// What one step gives back: the new table and its statistics line for the user, followed by
/// any lines that say what the step decided on the way (how it read a column's dates).
struct StepOutcome {
    Table table;
    std::string statistics;
    std::vector<std::string> further_statistics = {};
};

/// A step handler: takes a table and the step's parameter mapping, returns a new table and a
/// statistics line, and never changes the table it is given. Each step type has one, in its own
/// file under engine/actions/, as `loomtide::actions::<unit>::apply`.
using StepHandler = StepOutcome (*)(const Table& table, const SettingValue& params);

}  // namespace loomtide
