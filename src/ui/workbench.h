#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "core/models.h"
#include "core/table.h"
#include "file_io/xlsx_chart.h"

namespace loomtide {
struct RunResult;
}

namespace loomtide::ui {

class DialogService;
class Session;
class WindowFrame;

/// The answer to "Replace existing file?".
enum class Overwrite { not_needed, replace, declined };

/// The outcome of the sheet chooser: a sheet, no sheet (a CSV, read whole), or cancelled.
struct SheetChoice {
    bool cancelled = false;
    std::optional<std::string> sheet;
};

/// The two things a refused run may do once the user has matched the missing columns.
struct MatchedRun {
    /// Runs an automation the caller's own way (the workspace's run, the editor's run), counting
    /// the columns a mapping changed (0 for a run without one) for its log line.
    std::function<void(const Workflow& workflow, std::size_t mapped_columns)> run;
    /// Keeps the matched automation in place of the one that was refused, after it ran; empty
    /// when there is nothing to keep (the demo), which leaves only "Run once".
    std::function<void(const Workflow& workflow)> update;
};

/// What gets a file in and a result out, below the pages: choosing and opening a file and its
/// sheet, making it current, running an automation with the column check and the column match,
/// publishing a result with its summary, and saving it. It changes the session and tells the pages
/// through signals; it shows nothing but dialogs, and which page comes to the front afterwards is
/// the caller's choice. Every operation but `save_result` raises the error kinds for the handler
/// that called it to report.
class Workbench : public QObject {
    Q_OBJECT

public:
    explicit Workbench(WindowFrame& frame, QObject* parent = nullptr);

    /// The chosen spreadsheet, or nothing when cancelled.
    std::optional<QString> choose_file(const QString& title = QStringLiteral("Choose a spreadsheet"));
    /// Asks for a sheet only when the workbook has two or more.
    SheetChoice choose_sheet(const std::filesystem::path& path);
    /// Reads the file (the first sheet of a workbook without `sheet`) and makes it current,
    /// forgetting the result.
    void open_file(const std::filesystem::path& path, const std::optional<std::string>& sheet = std::nullopt);
    /// Makes a file that a task read itself the current file, without findings.
    void take_file(const std::filesystem::path& path, const Table& table);

    /// Checks and runs an automation over the current table and publishes its result. A run whose
    /// columns were matched to a renamed file says how many in its log line.
    void run_steps(const Workflow& workflow, std::size_t mapped_columns = 0);
    /// Runs `workflow` through `matched.run`. When the run is refused because the current table
    /// lacks columns that the automation reads, the refusal is shown under `title` exactly as any
    /// warning, with "Match columns…" beside OK; that button opens the match dialog, and a match
    /// runs the automation rewritten to read the chosen columns, through the same run. Every other
    /// failure, and a refusal that no match can mend, propagates to the caller unchanged.
    void run_matching_columns(const QString& title, const Workflow& workflow, const MatchedRun& matched);
    /// Takes `table` as the result and publishes it with one summary line per statistic; a `chart`
    /// is shown beside the summary and drawn in the workbook it is saved as.
    void publish_result(const Table& table, const std::vector<std::string>& statistics,
                        std::optional<SheetChart> chart = std::nullopt);
    /// Keeps the automation that produced the shown result and offers to remember it.
    void offer_to_remember(Workflow workflow);

    /// "Save my result…": asks where, and saves the result there; reports its own failures.
    void save_result();
    /// Asks before an existing file is replaced.
    Overwrite confirm_overwrite(const std::filesystem::path& target);
    /// Tells the user how many text values were protected from being read as formulas.
    void notify_protected_cells(std::int64_t count);

signals:
    /// A new file is being read: the table shown so far is gone.
    void file_opening();
    /// The session's file and table are new; `sheet` is empty for a file read without one.
    void file_opened(const QString& sheet, const QString& findings);
    /// The session's result is new; `summary` is the text that describes it.
    void result_published(const QString& summary);
    /// The session's pending automation may be remembered.
    void remember_offered();

private:
    void publish_run_result(const RunResult& run_result);

    WindowFrame& frame_;
    Session& session_;
    DialogService& dialogs_;
};

}  // namespace loomtide::ui
