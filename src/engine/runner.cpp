/*
 * Runs a workflow over a table it owns: it checks the input, the step list, the input's size and
 * the definition, then runs each action in order. For each action it finds the handler by type
 * name, checks the action's parameters, applies the handler and checks the size of the result
 * before that result becomes the next step's input. Statistics lines build up in step order, with
 * each step's own line ahead of the lines it adds.
 */
#include "engine/runner.h"

#include "core/errors.h"
#include "core/limits.h"
#include "core/logging_setup.h"
#include "engine/actions/calculate_column.h"
#include "engine/actions/clean_text.h"
#include "engine/actions/delete_column.h"
#include "engine/actions/fill_empty.h"
#include "engine/actions/filter_rows.h"
#include "engine/actions/keep_columns.h"
#include "engine/actions/keep_latest.h"
#include "engine/actions/remove_duplicates.h"
#include "engine/actions/remove_empty_rows.h"
#include "engine/actions/rename_column.h"
#include "engine/actions/replace_values.h"
#include "engine/actions/sort_rows.h"

namespace loomtide {

// find_handler scans these entries in order and returns the first match, so a repeated type name
// would never reach its later handler.
const std::array<std::pair<std::string_view, StepHandler>, 12> HANDLERS = {{
    {"filter", &actions::filter_rows::apply},
    {"remove_duplicates", &actions::remove_duplicates::apply},
    {"remove_empty_rows", &actions::remove_empty_rows::apply},
    {"delete_column", &actions::delete_column::apply},
    {"rename_column", &actions::rename_column::apply},
    {"sort", &actions::sort_rows::apply},
    {"keep_columns", &actions::keep_columns::apply},
    {"replace_values", &actions::replace_values::apply},
    {"fill_empty", &actions::fill_empty::apply},
    {"clean_text", &actions::clean_text::apply},
    {"calculate_column", &actions::calculate_column::apply},
    {"keep_latest", &actions::keep_latest::apply},
}};

StepHandler find_handler(std::string_view type) noexcept {
    for (const auto& [name, handler] : HANDLERS) {
        if (name == type) {
            return handler;
        }
    }
    // A null handler marks an unknown type; run turns it into "unsupported action".
    return nullptr;
}

RunResult run(std::optional<Table> table, const Workflow& workflow) {
    if (!table) {
        throw WorkflowError("No valid spreadsheet data was provided.");
    }
    if (workflow.actions.empty()) {
        throw WorkflowError("Add at least one action before running this workflow.");
    }
    // A size failure of the input arrives as FileReadError and is raised again as WorkflowError
    // with the same message, so callers of run meet only workflow errors here.
    try {
        validate_dataframe_limits(*table, "file");
    } catch (const FileReadError& error) {
        throw WorkflowError(error.what());
    }
    validate_workflow_definition(workflow);

    // The table is this run's own (copying a table shares its columns); every step returns a new
    // table, and the caller's stays as it was.
    RunResult result;
    result.before_rows = table->row_count();
    // Moving the table out and resetting the optional leaves this loop as the only holder, so
    // columns that a step replaces can be freed once current is reassigned.
    Table current = std::move(*table);
    table.reset();
    result.statistics.reserve(workflow.actions.size());
    for (const Action& action : workflow.actions) {
        const StepHandler handler = find_handler(action.type);
        if (handler == nullptr) {
            throw WorkflowError("This workflow contains an unsupported action.");
        }
        // The handler lookup comes before parameter validation, so an unknown type is reported as
        // unsupported rather than as a bad parameter.
        validate_action(action);
        log_info("Applying action=" + action.type + " rows=" + std::to_string(current.row_count()));
        StepOutcome outcome = handler(current, action.params);
        // The size check runs before the assignment, so a result beyond the limits never becomes
        // current.
        ensure_output_size(outcome.table);
        current = std::move(outcome.table);
        result.statistics.push_back(std::move(outcome.statistics));
        for (std::string& line : outcome.further_statistics) {
            result.statistics.push_back(std::move(line));
        }
    }
    result.after_rows = current.row_count();
    result.dataframe = std::move(current);
    return result;
}

}  // namespace loomtide
