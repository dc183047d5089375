#include <QSettings>

#include "core/errors.h"
#include "storage/workflow_store.h"
#include "ui/column_matching.h"
#include "ui/home_page.h"
#include "ui/main_window.h"
#include "ui/session.h"
#include "ui/welcome_dialog.h"
#include "ui/workspace_page.h"

namespace loomtide::ui {

namespace {

constexpr const char* WELCOME_SHOWN_KEY = "welcome_0_2_shown";

}  // namespace

void HomePage::_first_launch() {
    window_.guarded("first_launch_unexpected", QStringLiteral("Welcome to Loomtide"), [this] {
        QSettings settings;
        if (settings.value(QString::fromLatin1(WELCOME_SHOWN_KEY), false).toBool()) {
            return;
        }
        WelcomeDialog welcome(&window_);
        window_.dialogs().exec_dialog(welcome);
        // However the dialog was closed, it is not shown again.
        settings.setValue(QString::fromLatin1(WELCOME_SHOWN_KEY), true);
        settings.sync();
        if (welcome.choice == WelcomeDialog::Choice::demo) {
            try_demo();
        } else if (welcome.choice == WelcomeDialog::Choice::own) {
            launch_template(QStringLiteral("clean"));
        }
    });
}

void HomePage::try_demo() {
    window_.guarded("demo_unexpected", QStringLiteral("Unable to open demo"), [this] {
        WorkspacePage& workspace = window_.workspace();
        // The first sheet; when the run fails the file stays current and the page stays.
        workspace._set_file(resource_path({"demo", "Demo_Orders.xlsx"}));
        // The built-in automation is never stored, so a match only runs once.
        run_matching_columns(
            window_, QStringLiteral("Unable to open demo"), starter_workflow(),
            {.run = [&workspace](const Workflow& run, std::size_t mapped) { workspace._run_steps(run, mapped); },
             .update = {}});
    });
}

}  // namespace loomtide::ui
