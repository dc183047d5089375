#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <QObject>

#include "core/models.h"
#include "core/table.h"
#include "ui/guided/split_task.h"
#include "ui/guided/table_tasks.h"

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
    /// Reopens the set-up dialog of a remembered guided automation with its settings.
    void run_special(const Workflow& workflow);

private:
    /// Runs the task of an accepted set-up dialog; reports its own failures.
    void execute_template(const TemplateDialog& dialog);
    /// Opens the set-up dialog of a kind (after its file, for the kinds that work on one),
    /// lets `prepare` set it up, and runs the task when it is accepted.
    void start_task(const std::string& kind, const std::function<void(TemplateDialog&)>& prepare);
    /// Asks for the file and sheet and makes them current; false when cancelled or refused.
    bool open_task_file();
    /// Runs the kind's work and returns the automation that remembers it.
    Workflow run_work(const TemplateDialog& dialog);
    const Table& current_table() const;

    WindowFrame& window_;
    Session& session_;
    TableTasks table_tasks_;
    SplitTask split_task_;
};

/// Whether a task works on one file chosen before its dialog opens; compare, merge and combine
/// choose their files inside the dialog.
inline bool works_on_chosen_file(std::string_view kind) noexcept {
    return kind == "clean" || kind == "monthly" || kind == "split" || kind == "latest" || kind == "sales";
}

}  // namespace loomtide::ui
