#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/models.h"
#include "core/table.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace loomtide {
struct RunResult;
}

namespace loomtide::ui {

class DataFrameModel;
class MainWindow;
class Session;

inline constexpr const char* SUMMARY_START_TEXT = "Your result and a simple summary will appear here.";

/// The answer to "Replace existing file?".
enum class Overwrite { not_needed, replace, declined };

/// The outcome of the sheet chooser: a sheet, no sheet (a CSV, read whole), or cancelled.
struct SheetChoice {
    bool cancelled = false;
    std::optional<std::string> sheet;
};

/// The workspace: the current file with its findings, the previews of the table and the result,
/// and the result's summary with the buttons that save it. It also offers the operations every
/// page uses to get a file in and a result out (choosing a file and a sheet, making a file current,
/// running an automation, showing and saving a result). Each raises the error kinds; the handler
/// that called it reports them.
class WorkspacePage : public QWidget {
    Q_OBJECT

public:
    WorkspacePage(MainWindow& window, QWidget* parent = nullptr);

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

    /// The chosen spreadsheet, or nothing when cancelled.
    std::optional<QString> choose_file(const QString& title = QStringLiteral("Choose a spreadsheet"));
    SheetChoice _choose_sheet(const std::filesystem::path& path);
    /// Reads the file (the first sheet of a workbook without `sheet`) and makes it current.
    void _set_file(const std::filesystem::path& path, const std::optional<std::string>& sheet = std::nullopt);
    /// Shows a table read from `path` in the table preview, with its file line and findings.
    void _show_file(const std::filesystem::path& path, const Table& table, const std::optional<std::string>& sheet,
                    const QString& findings_line);
    /// Forgets the result, the pending automation and the saved output on every page.
    void _clear_result_state();
    /// Checks and runs an automation over the current table and shows its result here. A run
    /// whose columns were matched to a renamed file says how many in its log line.
    void _run_steps(const Workflow& workflow, std::size_t mapped_columns = 0);
    void _show_run_result(const RunResult& run_result);
    void _show_result(const Table& table, const std::vector<std::string>& statistics);

    /// Enables "Remember this setup…": only a completed guided task offers it.
    void offer_to_remember();

    Overwrite _confirm_overwrite(const std::filesystem::path& target);
    void _notify_protected_cells(std::int64_t count);

    /// Back to the look of a window without a file: no file line, findings, preview or summary.
    void show_empty();

public slots:
    void quick_clean();
    void save_result();
    void open_saved_file();
    void open_saved_folder();

private:
    void _build();
    void _show_result_cleared();
    void _show_saved_output();

    MainWindow& window_;
    Session& session_;
};

}  // namespace loomtide::ui
