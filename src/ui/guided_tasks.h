#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QObject>

#include "core/models.h"
#include "core/table.h"

namespace loomtide::ui {

class WindowFrame;
class Session;
class TemplateDialog;

/// The eight guided tasks in the window: starting one from its card, running it from its set-up
/// dialog behind a busy dialog, showing its result on the workspace, saving a split, and running
/// a remembered guided automation again through the same dialog. Every completed task leaves the
/// automation that "Remember this setup…" offers to save.
class GuidedTasks : public QObject {
    Q_OBJECT

public:
    explicit GuidedTasks(WindowFrame& window, QObject* parent = nullptr);

    /// Starts a task: the file first for the kinds that work on one, then the set-up dialog.
    void launch_template(const std::string& kind);
    /// Runs the task of an accepted set-up dialog; reports its own failures.
    void execute_template(const TemplateDialog& dialog);
    /// Saves the groups of a split, as one workbook each in a folder (`per_file`) or as the
    /// sheets of one workbook.
    void _save_split(const std::vector<std::pair<std::string, Table>>& groups, bool per_file);
    /// Reopens the set-up dialog of a remembered guided automation with its settings.
    void run_special(const Workflow& workflow);

private:
    /// Opens the set-up dialog of a kind (after its file, for the kinds that work on one),
    /// lets `prepare` set it up, and runs the task when it is accepted.
    void _start(const std::string& kind, const std::function<void(TemplateDialog&)>& prepare);
    /// Asks for the file and sheet and makes them current; false when cancelled or refused.
    bool _open_task_file();
    /// Runs the kind's work and returns the automation that remembers it.
    Workflow _run_work(const TemplateDialog& dialog);
    Workflow _run_sales(const TemplateDialog& dialog);
    Workflow _run_split(const TemplateDialog& dialog);
    Workflow _run_compare(const TemplateDialog& dialog);
    Workflow _run_merge(const TemplateDialog& dialog);
    Workflow _run_combine(const TemplateDialog& dialog);
    const Table& _current_table() const;

    WindowFrame& window_;
    Session& session_;
};

/// Whether a task works on one file chosen before its dialog opens; compare, merge and combine
/// choose their files inside the dialog.
inline bool works_on_chosen_file(std::string_view kind) noexcept {
    return kind == "clean" || kind == "monthly" || kind == "split" || kind == "latest" || kind == "sales";
}

/// A remembered guided task: its settings, no steps.
Workflow guided_workflow(std::string name, std::string kind, SettingValue config);

/// The automations of steps that the cleaning, monthly report and latest records tasks build from
/// their dialogs; `column_count` is that of the current table.
Workflow clean_workflow(const TemplateDialog& dialog);
Workflow monthly_workflow(const TemplateDialog& dialog, std::size_t column_count);
Workflow latest_workflow(const TemplateDialog& dialog);

}  // namespace loomtide::ui
