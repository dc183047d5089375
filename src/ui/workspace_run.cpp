/*
 * Runs an automation over the session's current table and turns its outcome into the workspace's
 * result preview and summary. _run_steps validates the workflow, runs it under a busy cursor,
 * records it as pending, shows the result through _show_run_result and _show_result, switches to
 * the workspace page and logs the row counts. quick_clean builds a fixed two-step workflow and
 * sends it down the same path inside the window's error guard.
 */
#include <string>

#include "core/format.h"
#include "core/logging_setup.h"
#include "engine/column_check.h"
#include "engine/runner.h"
#include "ui/busy_cursor.h"
#include "ui/main_window.h"
#include "ui/session.h"
#include "ui/workspace_page.h"

namespace loomtide::ui {

void WorkspacePage::_run_steps(const Workflow& workflow, std::size_t mapped_columns) {
    if (!session_.dataframe) {
        return;
    }
    // Declared outside the block so the result outlives the busy cursor, which is restored as the
    // block ends and before the result is shown.
    std::optional<RunResult> outcome;
    {
        BusyCursor busy;
        // Missing columns and invalid steps are refused before anything runs or changes.
        validate_workflow(*session_.dataframe, workflow);
        outcome = run(*session_.dataframe, workflow);
    }
    // Reached only when validation and the run did not throw, so a refused workflow never becomes
    // the pending one.
    session_.pending_workflow = workflow;
    _show_run_result(*outcome);
    window_.show_page(Page::workspace);
    // Only the count of a mapping is logged: its column names stay off the log.
    log_info("Ran automation kind=" + workflow.kind + " before_rows=" + std::to_string(outcome->before_rows) +
             " after_rows=" + std::to_string(outcome->after_rows) +
             (mapped_columns > 0 ? " mapped_columns=" + std::to_string(mapped_columns) : std::string()));
}

void WorkspacePage::_show_run_result(const RunResult& run_result) {
    std::vector<std::string> lines{
        "Input: " + group_thousands(static_cast<std::int64_t>(run_result.before_rows)) + " rows",
        "Output: " + group_thousands(static_cast<std::int64_t>(run_result.after_rows)) + " rows"};
    lines.insert(lines.end(), run_result.statistics.begin(), run_result.statistics.end());
    _show_result(run_result.dataframe, lines);
}

void WorkspacePage::quick_clean() {
    window_.guarded("quick_clean_unexpected", QStringLiteral("Unable to tidy this file"), [this] {
        if (!session_.dataframe) {
            return;
        }
        Workflow workflow;
        workflow.name = "Quick clean";
        workflow.kind = "steps";
        workflow.actions = {Action{"remove_empty_rows", SettingValue::object()},
                            Action{"remove_duplicates", SettingValue{{"columns", SettingValue::array()}}}};
        _run_steps(workflow);
    });
}

}  // namespace loomtide::ui
