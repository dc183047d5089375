#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/models.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace loomtide::ui {

class EditorFileBar;
class EditorPreview;
class StepEditor;

class WindowFrame;
class Session;

/// The advanced editor: a custom automation (kind "steps") built step by step against a real
/// file. The user chooses the file and its sheet, starts a new automation or loads a saved one,
/// names it, adds, edits, removes and reorders its steps (each edit undoable), saves it, runs it
/// or previews the table after any step, and saves the result.
class AdvancedPage : public QWidget {
    Q_OBJECT

public:
    AdvancedPage(WindowFrame& window, QWidget* parent = nullptr);

    EditorFileBar* file_bar = nullptr;
    QComboBox* workflow_combo = nullptr;
    QLineEdit* name_edit = nullptr;
    QLabel* unsaved = nullptr;
    StepEditor* steps = nullptr;
    QPushButton* advanced_run = nullptr;
    EditorPreview* preview = nullptr;

    QPushButton* back_btn = nullptr;
    QPushButton* preview_btn = nullptr;
    QPushButton* save_automation_btn = nullptr;

    /// Back to the look of an editor without a file, a name or steps.
    void show_empty();

public slots:
    /// "Build something for my file": a file, a first kind of step, then the step dialog.
    void create_custom();
    /// Shows the editor as it was left.
    void open_advanced();
    /// "←  Back to simple mode", asking first while there are unsaved changes.
    void leave_advanced();
    void mark_dirty();
    void save_advanced();
    /// "Run automation" is enabled only when the steps pass the column check on the current table.
    void update_advanced_run();
    void run_advanced();
    /// Runs the steps up to the selected one and shows that table, without touching the result.
    void preview_to_here();

private slots:
    void workflow_changed(int index);

private:
    void build();
    QWidget* build_steps_column();
    void rebuild_workflow_choice();
    void show_dirty(bool dirty);

    // The undo history and the unsaved marker.
    void history_moved();
    void reset_history();
    void mark_saved();

    void load_steps(std::vector<Action> loaded, const QString& name);
    /// An automation of kind "steps" with the first `step_count` steps, named `name`.
    Workflow draft(std::size_t step_count, const QString& name) const;
    /// The name a run uses: the name field as typed, or "Draft" when it is empty.
    QString run_name() const;
    /// Runs an automation over the current table and shows its result in the editor.
    void run_draft(const Workflow& workflow);

    WindowFrame& window_;
    Session& session_;
    /// The name as it was last saved or loaded; undoing back to it and to the clean steps clears
    /// the unsaved marker.
    QString clean_name_;
    /// The saved automation chosen in the editor as it was when chosen, so that the choice stays
    /// while the list read again still holds it unchanged.
    std::optional<Workflow> chosen_;
};

}  // namespace loomtide::ui
