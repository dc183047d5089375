#pragma once

#include <functional>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QtTest>

#include "support/table_builder.h"
#include "ui/guided/guided_tasks.h"
#include "ui/guided/template_dialog.h"
#include "ui/task_templates.h"
#include "ui/widgets/file_picker.h"
#include "window_harness.h"

// Helpers for driving the guided tasks: the user's part in a set-up dialog and its file pickers.
namespace loomtide::testing {

/// Presses the set-up dialog's OK button, which runs its own checks, and gives its result code.
inline int press_ok(ui::TemplateDialog& dialog) {
    dialog.buttons->button(QDialogButtonBox::Ok)->click();
    return dialog.result();
}

/// Queues the user's part in the next set-up dialog: `set_up` sets its widgets, then OK is pressed.
inline void fill_next_dialog(ScriptedWindow& scripted, std::function<void(ui::TemplateDialog&)> set_up) {
    scripted.dialogs->dialog_scripts.push_back([set_up = std::move(set_up)](QDialog& shown) {
        auto& dialog = dynamic_cast<ui::TemplateDialog&>(shown);
        set_up(dialog);
        return press_ok(dialog);
    });
}

/// Chooses files in one of the dialog's pickers through its file dialog.
inline void pick(ui::ScriptedDialogService& dialogs, ui::TemplateDialog& dialog, const char* key,
                 const QStringList& paths) {
    ui::FilePicker* picker = dialog.field<ui::FilePicker>(key);
    QVERIFY(picker != nullptr);
    if (picker->multiple) {
        dialogs.open_files_answers.push_back(paths);
    } else {
        dialogs.open_file_answers.push_back(paths.value(0));
    }
    picker->choose();
}

}  // namespace loomtide::testing
