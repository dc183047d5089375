#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/models.h"
#include "ui/elided_label.h"
#include "ui/step_commands.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QUndoStack;

namespace loomtide::ui {

class DataFrameModel;

class WindowFrame;
class Session;

/// The advanced editor: a custom automation (kind "steps") built step by step against a real
/// file. The user chooses the file and its sheet, starts a new automation or loads a saved one,
/// names it, adds, edits, removes and reorders its steps (each edit undoable), saves it, runs it
/// or previews the table after any step, and saves the result.
class AdvancedPage : public QWidget, private StepList {
    Q_OBJECT

public:
    AdvancedPage(WindowFrame& window, QWidget* parent = nullptr);
    ~AdvancedPage() override;

    ElidedLabel* advanced_file = nullptr;
    QComboBox* sheet_combo = nullptr;
    QComboBox* workflow_combo = nullptr;
    QLineEdit* name_edit = nullptr;
    QLabel* unsaved = nullptr;
    QListWidget* action_list = nullptr;
    QPushButton* advanced_run = nullptr;
    QTabWidget* advanced_tabs = nullptr;
    DataFrameModel* adv_original_model = nullptr;
    DataFrameModel* adv_result_model = nullptr;
    QLabel* adv_summary = nullptr;

    QPushButton* back_btn = nullptr;
    QPushButton* choose_file_btn = nullptr;
    QPushButton* add_btn = nullptr;
    QPushButton* edit_btn = nullptr;
    QPushButton* remove_btn = nullptr;
    QPushButton* up_btn = nullptr;
    QPushButton* down_btn = nullptr;
    QPushButton* undo_btn = nullptr;
    QPushButton* redo_btn = nullptr;
    QPushButton* preview_btn = nullptr;
    QPushButton* save_automation_btn = nullptr;
    QPushButton* save_result_btn = nullptr;

    /// The step edits since the last file, automation or save; the clean state is the one last
    /// saved or loaded.
    QUndoStack* history = nullptr;

    /// Back to the look of an editor without a file, a name or steps.
    void show_empty();

public slots:
    /// "Build something for my file": a file, a first kind of step, then the step dialog.
    void create_custom();
    /// Shows the editor as it was left.
    void open_advanced();
    /// "←  Back to simple mode", asking first while there are unsaved changes.
    void leave_advanced();
    void choose_advanced_file();
    void _advanced_sheet_changed(const QString& sheet);
    void _workflow_changed(int index);
    void mark_dirty();
    /// Redraws the step list from the session's steps, without a selection.
    void refresh_actions();
    void add_action();
    void edit_action();
    void remove_action();
    /// Swaps the selected step with the one `offset` rows away (-1 up, +1 down), if there is one.
    void move_action(int offset);
    void save_advanced();
    /// "Run automation" is enabled only when the steps pass the column check on the current table.
    void update_advanced_run();
    void run_advanced();
    /// Takes back the last step edit, or makes it again.
    void undo_step();
    void redo_step();
    /// Runs the steps up to the selected one and shows that table, without touching the result.
    void preview_to_here();

private:
    void _build();
    QWidget* _build_steps_column();
    QWidget* _build_result_column();
    void _rebuild_workflow_choice();
    void _show_dirty(bool dirty);
    void _show_result_cleared();

    // The undo history and the unsaved marker.
    void _history_moved();
    void _reset_history();
    void _mark_saved();

    void _load_steps(std::vector<Action> steps, const QString& name);
    void _read_sheet(const std::filesystem::path& path, const std::optional<std::string>& sheet);
    void _fill_sheets(const std::vector<std::string>& sheets);
    int _selected_row() const;
    std::optional<Action> _ask_for_step(const std::optional<Action>& existing, const std::string& kind = {});
    QStringList _column_names() const;
    /// An automation of kind "steps" with the first `step_count` steps, named `name`.
    Workflow _draft(std::size_t step_count, const QString& name) const;
    /// The name a run uses: the name field as typed, or "Draft" when it is empty.
    QString _run_name() const;
    /// Runs an automation over the current table and shows its result in the editor.
    void _run_draft(const Workflow& workflow);
    /// Takes the steps of an automation whose columns were matched to the current file.
    void _take_matched_steps(const Workflow& matched);

    // StepList, for the undo commands.
    std::vector<Action>& steps() override;
    void steps_changed(int row) override;

    WindowFrame& window_;
    Session& session_;
    /// The name as it was last saved or loaded; undoing back to it and to the clean steps clears
    /// the unsaved marker.
    QString clean_name_;
    bool resetting_history_ = false;
};

}  // namespace loomtide::ui
