#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "core/models.h"
#include "core/table.h"
#include "storage/workflow_store.h"
#include "ui/dialog_service.h"

class QCloseEvent;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace loomtide {
struct RunResult;
}

namespace loomtide::ui {

class DataFrameModel;

/// Text of the version badge in the header; a fixed text of its own.
inline constexpr const char* BADGE_TEXT = "BETA 0.2.2";
/// Web address for feedback, set at build time; empty in this release.
#ifdef LOOMTIDE_FEEDBACK_URL
inline constexpr const char* FEEDBACK_URL = LOOMTIDE_FEEDBACK_URL;
#else
inline constexpr const char* FEEDBACK_URL = "";
#endif
/// The questionnaire shipped beside the executable.
inline constexpr const char* FEEDBACK_FILE = "BETA_FEEDBACK.md";
inline constexpr const char* NO_FILE_TEXT = "No file loaded";
inline constexpr const char* SUMMARY_START_TEXT = "Your result and a simple summary will appear here.";
inline constexpr const char* STATUS_START_TEXT =
    "Your spreadsheet contents stay on this computer and are not uploaded to Loomtide.";
inline constexpr const char* SPREADSHEET_FILTER = "Spreadsheets (*.xlsx *.csv)";

/// The answer to "Replace existing file?".
enum class Overwrite { not_needed, replace, declined };

/// The outcome of the sheet chooser: a sheet, no sheet (a CSV, read whole), or cancelled.
struct SheetChoice {
    bool cancelled = false;
    std::optional<std::string> sheet;
};

/// Joins path parts onto the program's resource folder (the folder of the executable).
std::filesystem::path resource_path(std::initializer_list<std::string> parts = {});

/// The one window. It owns every piece of working state; the pages read and write these fields
/// directly. Every handler is an exception boundary: no exception reaches the event loop.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    /// Without a store the automations live in the default automation file; `dialogs` answers
    /// every question and file dialog, and without one the real Qt dialogs are used.
    explicit MainWindow(std::optional<WorkflowStore> store = std::nullopt,
                        std::shared_ptr<DialogService> dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Working state.
    WorkflowStore store;
    std::vector<Workflow> workflows;
    std::optional<std::filesystem::path> file_path;
    std::optional<Table> dataframe;
    std::optional<Table> result;
    std::optional<Workflow> pending_workflow;
    std::optional<std::filesystem::path> saved_output;
    std::vector<Action> actions;
    bool dirty = false;

    // Frame.
    QStackedWidget* pages = nullptr;

    // Home page.
    QListWidget* automation_list = nullptr;

    // Workspace page.
    QLabel* file_info = nullptr;
    QLabel* findings = nullptr;
    QPushButton* quick_clean_btn = nullptr;
    QTabWidget* preview_tabs = nullptr;
    QTableView* original_view = nullptr;
    QTableView* result_view = nullptr;
    DataFrameModel* original_model = nullptr;
    DataFrameModel* result_model = nullptr;
    QLabel* summary = nullptr;
    QPushButton* save_result_btn = nullptr;
    QPushButton* save_auto_btn = nullptr;
    QPushButton* open_saved_btn = nullptr;
    QPushButton* open_folder_btn = nullptr;

    // Advanced editor page.
    QLabel* advanced_file = nullptr;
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

    DialogService& dialogs() noexcept { return *dialogs_; }

    /// The one warning box through which every page reports a failure.
    void error(const QString& title, const QString& message);
    /// Forgets every loaded table, result and path and returns both working pages to their empty look.
    void _clear_loaded_data();

    // Workspace operations.
    std::optional<QString> choose_file(const QString& title = QStringLiteral("Choose a spreadsheet"));
    SheetChoice _choose_sheet(const std::filesystem::path& path);
    void _set_file(const std::filesystem::path& path, const std::optional<std::string>& sheet = std::nullopt);
    void _clear_result_state();
    void _run_steps(const Workflow& workflow);
    void _show_run_result(const RunResult& run_result);
    void _show_result(const Table& table, const std::vector<std::string>& statistics);

    // Saving.
    Overwrite _confirm_overwrite(const std::filesystem::path& target);
    void _notify_protected_cells(std::int64_t count);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public slots:
    void open_logs();
    void send_feedback();
    void open_privacy();
    void quick_clean();
    void save_result();
    void save_pending_automation();
    void open_saved_file();
    void open_saved_folder();
    void refresh_actions();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _build();
    QWidget* _home_page();
    QWidget* _workspace_page();
    QWidget* _advanced_page();
    void _load_workflows();
    void _first_launch();

    /// Runs one user action: an error kind is shown under `title` with its message unchanged;
    /// anything else is logged as `event` (kind and place only) and shown as a generic message.
    /// Returns whether the action completed.
    bool guarded(const char* event, const QString& title, const std::function<void()>& action);

    std::shared_ptr<DialogService> dialogs_;
};

}  // namespace loomtide::ui
