#include "ui/guided_tasks.h"
#include "ui/home_page.h"
#include "ui/main_window.h"

// The guided tasks are entered here: a card, the welcome's "own" choice and a remembered guided
// automation. The tasks themselves run in GuidedTasks.
namespace loomtide::ui {

void HomePage::launch_template(const QString& key) {
    window_.guided().launch_template(key.toStdString());
}

void HomePage::run_special(const Workflow& workflow) {
    window_.guided().run_special(workflow);
}

}  // namespace loomtide::ui
