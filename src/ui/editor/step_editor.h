#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "core/models.h"
#include "ui/editor/step_commands.h"

class QListWidget;
class QPushButton;
class QUndoStack;

namespace loomtide::ui {

class Session;
class WindowFrame;

/// The editor's steps: the numbered list, adding, editing, removing and moving steps, each an
/// undoable command on the history, and the undo and redo buttons and keys. The steps themselves
/// are the session's; the editor page decides what an edit means for the unsaved marker.
class StepEditor : public QWidget, private StepList {
    Q_OBJECT

public:
    StepEditor(WindowFrame& window, QWidget* parent = nullptr);
    ~StepEditor() override;

    QListWidget* action_list = nullptr;
    QPushButton* add_btn = nullptr;
    QPushButton* edit_btn = nullptr;
    QPushButton* remove_btn = nullptr;
    QPushButton* up_btn = nullptr;
    QPushButton* down_btn = nullptr;
    QPushButton* undo_btn = nullptr;
    QPushButton* redo_btn = nullptr;

    /// The step edits since the last file, automation or save; the clean state is the one last
    /// saved or loaded.
    QUndoStack* history = nullptr;

    /// Redraws the step list from the session's steps, without a selection.
    void refresh_actions();
    /// The selected row, or -1.
    int selected_row() const;
    /// Starts a new history. Changes made before still count as unsaved: no undo can reach a
    /// saved state from here.
    void reset_history();
    /// Asks for a step of `kind` and adds it as the first edit of a new automation.
    void add_first_step(const std::string& kind);
    /// Takes the steps of an automation whose columns were matched to the current file, as one
    /// edit that can be undone.
    void take_matched_steps(const Workflow& matched);

public slots:
    void add_action();
    void edit_action();
    void remove_action();
    /// Swaps the selected step with the one `offset` rows away (-1 up, +1 down), if there is one.
    void move_action(int offset);
    /// Takes back the last step edit, or makes it again.
    void undo_step();
    void redo_step();

signals:
    /// The list was redrawn from the session's steps.
    void steps_redrawn();
    /// A step edit was made, undone or made again.
    void history_moved();

private:
    void build();
    std::optional<Action> ask_for_step(const std::optional<Action>& existing, const std::string& kind = {});
    QStringList column_names() const;

    // StepList, for the undo commands.
    std::vector<Action>& steps() override;
    void steps_changed(int row) override;

    WindowFrame& window_;
    Session& session_;
    bool resetting_history_ = false;
};

}  // namespace loomtide::ui
