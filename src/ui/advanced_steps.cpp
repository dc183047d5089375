// The advanced editor's step list: adding, editing, removing and moving steps, each an undoable
// command.
#include <QListWidget>
#include <QUndoStack>

#include "ui/action_dialog.h"
#include "ui/advanced_page.h"
#include "ui/dialog_service.h"
#include "ui/session.h"
#include "ui/step_commands.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

namespace {

// Shown when adding or editing a step without a loaded table, because the step dialog lists that
// table's columns.
constexpr const char* NO_FILE_TITLE = "Choose a file first";
constexpr const char* NO_FILE_MESSAGE = "Loomtide needs a file to show its columns.";

}  // namespace

// Gives the row of the first selected item, or -1 when nothing is selected; callers treat any
// negative row as no selection.
int AdvancedPage::_selected_row() const {
    const QList<QListWidgetItem*> selected = action_list->selectedItems();
    return selected.isEmpty() ? -1 : action_list->row(selected.first());
}

// Lists the current table's column names in order; with no file loaded the list is empty.
QStringList AdvancedPage::_column_names() const {
    QStringList names;
    if (session_.dataframe) {
        for (const std::string& name : session_.dataframe->names()) {
            names << QString::fromStdString(name);
        }
    }
    return names;
}

// Returns nothing when the dialog is cancelled. A non-empty `kind` is selected after the dialog
// has built its form, so the form is rebuilt for that kind.
std::optional<Action> AdvancedPage::_ask_for_step(const std::optional<Action>& existing, const std::string& kind) {
    ActionDialog dialog(_column_names(), existing, window_.dialogs(), window_.dialog_parent());
    if (!kind.empty()) {
        dialog.select_kind(kind);
    }
    if (window_.dialogs().exec_dialog(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.action();
}

void AdvancedPage::add_action() {
    window_.guarded("add_action_unexpected", QStringLiteral("Unable to add this step"), [this] {
        if (!session_.dataframe) {
            window_.error(QString::fromUtf8(NO_FILE_TITLE), QString::fromUtf8(NO_FILE_MESSAGE));
            return;
        }
        if (std::optional<Action> added = _ask_for_step(std::nullopt)) {
            // The new step is appended: its row is the current step count, e.g. 3 for a list of
            // three steps.
            const int end = static_cast<int>(session_.actions.size());
            history->push(new AddStepCommand(*this, end, std::move(*added)));
        }
    });
}

void AdvancedPage::edit_action() {
    window_.guarded("edit_action_unexpected", QStringLiteral("Unable to edit this step"), [this] {
        const int row = _selected_row();
        // The selection is checked before the file, so with no selection nothing happens even
        // without a file.
        if (row < 0) {
            return;
        }
        if (!session_.dataframe) {
            window_.error(QString::fromUtf8(NO_FILE_TITLE), QString::fromUtf8(NO_FILE_MESSAGE));
            return;
        }
        if (std::optional<Action> edited = _ask_for_step(session_.actions.at(static_cast<std::size_t>(row)))) {
            history->push(new EditStepCommand(*this, row, std::move(*edited)));
        }
    });
}

void AdvancedPage::remove_action() {
    window_.guarded("remove_action_unexpected", QStringLiteral("Unable to remove this step"), [this] {
        const int row = _selected_row();
        // Removing opens no dialog, so unlike adding and editing it needs no file.
        if (row >= 0) {
            history->push(new RemoveStepCommand(*this, row));
        }
    });
}

void AdvancedPage::move_action(int offset) {
    window_.guarded("move_action_unexpected", QStringLiteral("Unable to move this step"), [&] {
        const int row = _selected_row();
        const int target = row + offset;
        // With three steps, row 2 and offset +1 give target 3, past the end, so nothing is pushed;
        // row 0 with offset -1 is refused the same way.
        if (row < 0 || target < 0 || target >= static_cast<int>(session_.actions.size())) {
            return;
        }
        history->push(new MoveStepCommand(*this, row, target));
    });
}

}  // namespace loomtide::ui
