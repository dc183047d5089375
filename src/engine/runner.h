#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/models.h"
#include "core/table.h"
#include "engine/step_handler.h"

// The step runner: applies an automation of kind "steps" to a table, step by step.
namespace loomtide {

/// Every step type with its handler, in a fixed order.
extern const std::array<std::pair<std::string_view, StepHandler>, 12> HANDLERS;

/// The handler of a step type, or nothing when the type has none.
StepHandler find_handler(std::string_view type) noexcept;

/// The outcome of a run: the result (rows counted from 0 in their final order), the row counts
/// before and after, and the statistics lines of the steps in step order: each step's own line,
/// then the lines that say what it decided (a date column's order).
struct RunResult {
    Table dataframe;
    std::size_t before_rows = 0;
    std::size_t after_rows = 0;
    std::vector<std::string> statistics;
};

/// Runs every step of `workflow` over its own copy of `table`; a table the caller keeps is never
/// changed (copies share columns). A caller that hands its table over (std::move) lets columns
/// that a step replaces go as soon as the step is done, so a long run holds less memory.
/// WorkflowError (or MissingColumnError) at the first failure: no table, no steps, an input
/// beyond the limits ("file"), an invalid definition, a step without handler, a step's own
/// failure, or a step result beyond the limits ("result").
RunResult run(std::optional<Table> table, const Workflow& workflow);

}  // namespace loomtide
