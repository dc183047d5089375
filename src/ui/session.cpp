/*
 * Setters for the shared window state. Each setter replaces its value and emits the matching
 * signal. set_dirty signals only on a real change. clear_all builds on clear_result and the same
 * setters, so pages hear about every reset.
 */
#include "ui/session.h"

#include <utility>

namespace loomtide::ui {

Session::Session(WorkflowStore given_store, QObject* parent) : QObject(parent), store(std::move(given_store)) {}

void Session::set_workflows(std::vector<Workflow> workflows) {
    workflows_ = std::move(workflows);
    emit workflows_changed();
}

void Session::set_result(Table table, std::optional<SheetChart> chart) {
    result_ = std::move(table);
    result_chart_ = std::move(chart);
    emit result_changed();
}

// Only result_cleared is emitted here, not saved_output_changed, so a page that follows the saved
// output must listen to both.
void Session::clear_result() {
    result_.reset();
    result_chart_.reset();
    pending_workflow.reset();
    saved_output_.reset();
    emit result_cleared();
}

void Session::set_saved_output(std::optional<std::filesystem::path> output) {
    saved_output_ = std::move(output);
    emit saved_output_changed();
}

void Session::set_dirty(bool dirty) {
    // An unchanged flag emits nothing.
    if (dirty_ == dirty) {
        return;
    }
    dirty_ = dirty;
    emit dirty_changed(dirty_);
}

// clear_result runs first, so its listeners still see the old file_path and dataframe.
void Session::clear_all() {
    clear_result();
    file_path.reset();
    dataframe.reset();
    actions.clear();
    set_workflows({});
    set_dirty(false);
}

}  // namespace loomtide::ui
