#include "ui/home_page.h"
#include "ui/main_window.h"
#include "ui/task_templates.h"

// The guided tasks are entered here: a card, the welcome's "own" choice and a remembered guided
// automation. Until their runs are built each of them says so.
namespace loomtide::ui {

namespace {

void say_not_available(MainWindow& window, const QString& title) {
    window.dialogs().information(&window, title,
                                 QStringLiteral("This guided task is not available in this version yet."));
}

}  // namespace

void HomePage::launch_template(const QString& key) {
    const std::optional<TaskTemplate> task = find_template(key.toStdString());
    say_not_available(window_, task ? QString::fromUtf8(task->title) : key);
}

void HomePage::run_special(const Workflow& workflow) {
    say_not_available(window_, QString::fromStdString(workflow.name));
}

}  // namespace loomtide::ui
