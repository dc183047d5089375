/*
 * Carries a guided task from its start to its result. launch_template and run_special both go
 * through start_task, which first makes a file current for the kinds that work on one, then opens
 * the set-up dialog and lets a callback prefill it. An accepted dialog goes to execute_template,
 * which puts up a busy dialog and calls run_work. run_work dispatches on the kind to the step
 * workflows, TableTasks or SplitTask, and execute_template logs any failure and reports it in a
 * message. current_table reads the session's table, which open_task_file made current before the
 * dialog opened.
 */
#include "ui/guided/guided_tasks.h"

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

#include <QApplication>
#include <QProgressDialog>

#include "core/errors.h"
#include "core/logging_setup.h"
#include "ui/dialog_service.h"
#include "ui/guided/remembered_settings.h"
#include "ui/guided/step_task_workflows.h"
#include "ui/guided/template_dialog.h"
#include "ui/page_texts.h"
#include "ui/paths.h"
#include "ui/session.h"
#include "ui/task_templates.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

GuidedTasks::GuidedTasks(WindowFrame& window, QObject* parent)
    : QObject(parent), window_(window), session_(window.session()), table_tasks_(window), split_task_(window) {}

void GuidedTasks::launch_template(const std::string& kind) {
    start_task(kind, [](TemplateDialog&) {});
}

void GuidedTasks::run_special(const Workflow& workflow) {
    if (workflow.kind == "steps") {
        return;  // automations of steps run on the home page's own road
    }
    // The set-up dialog opens with the remembered settings, and the task then runs like a fresh one.
    const SettingValue config = workflow.config;
    // The lambda reads the local config by reference, and start_task calls it before this function
    // returns.
    start_task(workflow.kind, [&](TemplateDialog& dialog) { apply_remembered_settings(dialog, config); });
}

void GuidedTasks::start_task(const std::string& kind, const std::function<void(TemplateDialog&)>& prepare) {
    // Everything below runs inside window_.guarded under this event name and title. The early
    // returns only leave the lambda, ending the task without a further dialog.
    window_.guarded("launch_template_unexpected", QStringLiteral("Unable to open this file"), [&] {
        // A kind with no template opens nothing.
        if (!find_template(kind)) {
            return;
        }
        std::optional<Table> table;
        std::optional<std::filesystem::path> path;
        // Compare, merge and combine skip this and reach the dialog with no table and no path.
        if (works_on_chosen_file(kind)) {
            if (!open_task_file()) {
                return;
            }
            // After open_task_file these are the table and path of the file just opened.
            table = session_.dataframe;
            path = session_.file_path;
        }
        TemplateDialog dialog(kind, std::move(table), std::move(path), window_.dialogs(), window_.dialog_parent());
        // launch_template passes a callback that does nothing, while run_special fills in
        // remembered settings before the dialog is shown.
        prepare(dialog);
        // Cancelled, the dialog leaves a file made current above loaded, with the home page in front.
        if (window_.dialogs().exec_dialog(dialog) == QDialog::Accepted) {
            execute_template(dialog);
        }
    });
}

// Cancelling the file chooser returns false with nothing opened. A cancelled sheet choice, or a
// failure caught by guarded, also leaves opened false.
bool GuidedTasks::open_task_file() {
    Workbench& workbench = window_.workbench();
    const std::optional<QString> chosen = workbench.choose_file();
    if (!chosen) {
        return false;
    }
    bool opened = false;
    window_.guarded("open_file_unexpected", QStringLiteral("Unable to open this file"), [&] {
        const std::filesystem::path path = to_path(*chosen);
        const SheetChoice sheet = workbench.choose_sheet(path);
        if (sheet.cancelled) {
            return;
        }
        workbench.open_file(path, sheet.sheet);
        opened = true;
    });
    return opened;
}

void GuidedTasks::execute_template(const TemplateDialog& dialog) {
    // The task runs on this thread; the busy dialog is drawn once before it starts and stays up,
    // without a cancel button, under every question and warning of the task.
    QProgressDialog busy(QStringLiteral("Preparing your result\u2026"), QString(), 0, 0, window_.dialog_parent());
    busy.setWindowTitle(QStringLiteral("Processing"));
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(0);
    busy.show();
    // Draws the busy dialog now and leaves out user input, so no click reaches the window before
    // the task starts.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const std::string& kind = dialog.kind;
    try {
        // offer_to_remember and the switch to the workspace are reached only when run_work
        // returns, so a failed task offers no automation.
        window_.workbench().offer_to_remember(run_work(dialog));
        window_.show_page(Page::workspace);
    } catch (const LoomtideError& failure) {
        log_sanitized_exception("template_" + kind + "_failed", failure);
        window_.error(QStringLiteral("Loomtide couldn't complete this task"), QString::fromStdString(failure.what()));
    } catch (const std::exception& failure) {
        log_sanitized_exception("template_" + kind + "_unexpected", failure);
        window_.error(QString::fromUtf8(UNEXPECTED_TITLE), QString::fromUtf8(UNEXPECTED_TEXT));
    } catch (...) {
        log_sanitized_exception("template_" + kind + "_unexpected", std::current_exception());
        window_.error(QString::fromUtf8(UNEXPECTED_TITLE), QString::fromUtf8(UNEXPECTED_TEXT));
    }
    // Reached on every path, because each catch handles its failure.
    busy.close();
}

Workflow GuidedTasks::run_work(const TemplateDialog& dialog) {
    const std::string& kind = dialog.kind;
    // These three kinds become step automations that the workbench runs. Monthly also gets the
    // column count, so that its keep step can tell when every column is chosen.
    if (kind == "clean" || kind == "monthly" || kind == "latest") {
        const Table& table = current_table();
        Workflow workflow = kind == "clean"     ? clean_workflow(dialog)
                            : kind == "monthly" ? monthly_workflow(dialog, table.column_count())
                                                : latest_workflow(dialog);
        window_.workbench().run_steps(workflow);
        return workflow;
    }
    if (kind == "sales") {
        return table_tasks_.run_sales(dialog, current_table());
    }
    if (kind == "split") {
        return split_task_.run(dialog, current_table());
    }
    if (kind == "compare") {
        return table_tasks_.run_compare(dialog);
    }
    if (kind == "merge") {
        return table_tasks_.run_merge(dialog);
    }
    if (kind == "combine") {
        return table_tasks_.run_combine(dialog);
    }
    // A kind with no branch here ends in execute_template's std::exception catch, as an unexpected
    // failure.
    throw std::invalid_argument("unknown guided task");
}

const Table& GuidedTasks::current_table() const {
    // The tasks that work on one file made it current before their dialog opened.
    if (!session_.dataframe) {
        // A logic_error rather than a LoomtideError, so execute_template reports it with the fixed
        // unexpected text.
        throw std::logic_error("no current table");
    }
    return *session_.dataframe;
}

}  // namespace loomtide::ui
