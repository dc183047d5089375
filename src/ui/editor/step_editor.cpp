/*
 * Shows the session's steps as a numbered list with buttons to add, edit, remove, move, undo and
 * redo. Each change is pushed as a command onto its QUndoStack, and the commands reach back
 * through the StepList methods to change session_.actions and redraw the list. Redrawing emits
 * steps_redrawn, and every move of the history index emits history_moved, except while the history
 * is reset. The step dialog needs the current table's column names, so adding and editing need a
 * read file.
 */
#include "ui/editor/step_editor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "ui/dialog_service.h"
#include "ui/dialogs/action_dialog.h"
#include "ui/dialogs/action_summary.h"
#include "ui/session.h"
#include "ui/widgets/named_widgets.h"
#include "ui/window_frame.h"

namespace loomtide::ui {

namespace {

constexpr const char* NO_FILE_TITLE = "Choose a file first";
constexpr const char* NO_FILE_MESSAGE = "Loomtide needs a file to show its columns.";

}  // namespace

StepEditor::StepEditor(WindowFrame& window, QWidget* parent)
    : QWidget(parent), window_(window), session_(window.session()) {
    history = new QUndoStack(this);
    build();
    // Clearing the history also moves its index; the flag keeps that reset from reaching the page
    // as an edit.
    connect(history, &QUndoStack::indexChanged, this, [this] {
        if (!resetting_history_) {
            emit history_moved();
        }
    });
}

StepEditor::~StepEditor() {
    // The history empties itself when it is deleted with the editor's children; by then neither
    // this editor, its buttons nor the session may hear of it.
    history->disconnect();
}

void StepEditor::build() {
    auto* steps = new QVBoxLayout(this);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(6);

    // A long description ends in "…" rather than widening the column; its tooltip shows it whole.
    action_list = new QListWidget(this);
    action_list->setTextElideMode(Qt::ElideRight);
    action_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(action_list, &QListWidget::itemDoubleClicked, this, &StepEditor::edit_action);
    steps->addWidget(action_list, 1);

    // Each call adds one row of buttons below the list, in the order given.
    const auto row_of = [&](std::initializer_list<QPushButton*> buttons) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        for (QPushButton* each : buttons) {
            row->addWidget(each);
        }
        steps->addLayout(row);
    };
    add_btn = named_button(QStringLiteral("+ Add"), nullptr, this);
    edit_btn = named_button(QStringLiteral("Edit"), nullptr, this);
    remove_btn = named_button(QStringLiteral("Remove"), nullptr, this);
    row_of({add_btn, edit_btn, remove_btn});
    up_btn = named_button(QStringLiteral("\u2191 Up"), nullptr, this);
    down_btn = named_button(QStringLiteral("\u2193 Down"), nullptr, this);
    undo_btn = named_button(QStringLiteral("Undo"), "quietButton", this);
    redo_btn = named_button(QStringLiteral("Redo"), "quietButton", this);
    row_of({up_btn, down_btn, undo_btn, redo_btn});

    connect(add_btn, &QPushButton::clicked, this, &StepEditor::add_action);
    connect(edit_btn, &QPushButton::clicked, this, &StepEditor::edit_action);
    connect(remove_btn, &QPushButton::clicked, this, &StepEditor::remove_action);
    connect(up_btn, &QPushButton::clicked, this, [this] { move_action(-1); });
    connect(down_btn, &QPushButton::clicked, this, [this] { move_action(+1); });
    connect(undo_btn, &QPushButton::clicked, this, &StepEditor::undo_step);
    connect(redo_btn, &QPushButton::clicked, this, &StepEditor::redo_step);

    // The platform's undo keys work wherever the editor is shown; a focused text field keeps
    // its own undo.
    const auto key = [this](QKeySequence::StandardKey keys, void (StepEditor::*slot)()) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    key(QKeySequence::Undo, &StepEditor::undo_step);
    key(QKeySequence::Redo, &StepEditor::redo_step);
    // The buttons keep one look whether or not there is anything to take back; their tooltips
    // say what it is.
    connect(history, &QUndoStack::undoTextChanged, undo_btn, [this](const QString& what) {
        // An empty text means there is nothing to undo, so the tooltip goes.
        undo_btn->setToolTip(what.isEmpty() ? QString() : QStringLiteral("Undo ") + what);
    });
    connect(history, &QUndoStack::redoTextChanged, redo_btn, [this](const QString& what) {
        redo_btn->setToolTip(what.isEmpty() ? QString() : QStringLiteral("Redo ") + what);
    });
}

void StepEditor::refresh_actions() {
    action_list->clear();
    const std::vector<Action>& actions = session_.actions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Numbers start at 1: the first step is shown as "1.  " followed by its summary, and the
        // tooltip repeats the whole text.
        auto* item = new QListWidgetItem(QStringLiteral("%1.  ").arg(i + 1) + action_summary(actions[i]), action_list);
        item->setToolTip(item->text());
    }
    // The page listens to this to recheck whether the steps can run.
    emit steps_redrawn();
}

// The commands change the session's step list directly, not a copy held by this editor.
std::vector<Action>& StepEditor::steps() {
    return session_.actions;
}

void StepEditor::steps_changed(int row) {
    refresh_actions();
    // A negative row selects nothing; the list was just cleared, so no selection remains.
    if (row >= 0) {
        action_list->setCurrentRow(row);
    }
}

void StepEditor::undo_step() {
    window_.guarded("undo_step_unexpected", QStringLiteral("Unable to undo"), [this] { history->undo(); });
}

void StepEditor::redo_step() {
    window_.guarded("redo_step_unexpected", QStringLiteral("Unable to redo"), [this] { history->redo(); });
}

void StepEditor::reset_history() {
    // The flag is only true during clear(), the one call whose index change should not count as an
    // edit.
    resetting_history_ = true;
    history->clear();
    resetting_history_ = false;
    // Changes made before still count as unsaved: no undo can reach a saved state from here.
    if (session_.dirty()) {
        // resetClean leaves the history with no clean index, so no undo or redo can clear the
        // unsaved marker until the next save.
        history->resetClean();
    }
}

void StepEditor::add_first_step(const std::string& kind) {
    if (std::optional<Action> first = ask_for_step(std::nullopt, kind)) {
        // Row 0, since this is used right after the steps were emptied.
        history->push(new AddStepCommand(*this, 0, std::move(*first)));
    }
}

void StepEditor::take_matched_steps(const Workflow& matched) {
    // The editor's automation is its steps: they take the match as one edit that can be undone,
    // and "Save automation" stores it like any other change.
    history->beginMacro(QStringLiteral("Match columns"));
    for (std::size_t row = 0; row < matched.actions.size() && row < session_.actions.size(); ++row) {
        if (matched.actions[row] != session_.actions[row]) {
            history->push(new EditStepCommand(*this, static_cast<int>(row), matched.actions[row]));
        }
    }
    history->endMacro();
}

int StepEditor::selected_row() const {
    const QList<QListWidgetItem*> selected = action_list->selectedItems();
    // The first selected item's row, or -1 when nothing is selected.
    return selected.isEmpty() ? -1 : action_list->row(selected.first());
}

QStringList StepEditor::column_names() const {
    QStringList names;
    // With no table the list is empty; the add and edit paths check for a table before opening the
    // dialog.
    if (session_.dataframe) {
        for (const std::string& name : session_.dataframe->names()) {
            names << QString::fromStdString(name);
        }
    }
    return names;
}

std::optional<Action> StepEditor::ask_for_step(const std::optional<Action>& existing, const std::string& kind) {
    ActionDialog dialog(column_names(), existing, window_.dialogs(), window_.dialog_parent());
    // An empty kind leaves the dialog's own choice; an existing step means the dialog edits it.
    if (!kind.empty()) {
        dialog.select_kind(kind);
    }
    // Any result other than Accepted, such as a cancel, adds or changes nothing.
    if (window_.dialogs().exec_dialog(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.action();
}

void StepEditor::add_action() {
    window_.guarded("add_action_unexpected", QStringLiteral("Unable to add this step"), [this] {
        if (!session_.dataframe) {
            window_.error(QString::fromUtf8(NO_FILE_TITLE), QString::fromUtf8(NO_FILE_MESSAGE));
            return;
        }
        if (std::optional<Action> added = ask_for_step(std::nullopt)) {
            // The row is the current count, so the new step goes at the end.
            const int end = static_cast<int>(session_.actions.size());
            history->push(new AddStepCommand(*this, end, std::move(*added)));
        }
    });
}

void StepEditor::edit_action() {
    window_.guarded("edit_action_unexpected", QStringLiteral("Unable to edit this step"), [this] {
        const int row = selected_row();
        if (row < 0) {
            return;
        }
        // Editing needs the table as adding does, for the dialog's column names.
        if (!session_.dataframe) {
            window_.error(QString::fromUtf8(NO_FILE_TITLE), QString::fromUtf8(NO_FILE_MESSAGE));
            return;
        }
        // at() reads the step before the dialog, so the edit command later stores this same step
        // as its before copy.
        if (std::optional<Action> edited = ask_for_step(session_.actions.at(static_cast<std::size_t>(row)))) {
            history->push(new EditStepCommand(*this, row, std::move(*edited)));
        }
    });
}

void StepEditor::remove_action() {
    window_.guarded("remove_action_unexpected", QStringLiteral("Unable to remove this step"), [this] {
        const int row = selected_row();
        if (row >= 0) {
            history->push(new RemoveStepCommand(*this, row));
        }
    });
}

void StepEditor::move_action(int offset) {
    window_.guarded("move_action_unexpected", QStringLiteral("Unable to move this step"), [&] {
        const int row = selected_row();
        const int target = row + offset;
        // Moves that would leave the list are ignored: Up on row 0 gives target -1, and Down on
        // the last row gives a target equal to the count.
        if (row < 0 || target < 0 || target >= static_cast<int>(session_.actions.size())) {
            return;
        }
        history->push(new MoveStepCommand(*this, row, target));
    });
}

}  // namespace loomtide::ui
