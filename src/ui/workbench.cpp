/*
 * Carries the user's actions between the window's pages and the session: choosing and opening a
 * spreadsheet, running a workflow, matching columns when a workflow names columns the file lacks,
 * and publishing and saving results. Each action first writes the session's table, result or
 * pending workflow, then emits a signal for the pages. Dialogs go through the dialog service,
 * parented to the frame's dialog parent. save_result runs inside frame_.guarded; the other methods
 * let errors from reading, validating or running reach their callers.
 */
#include "ui/workbench.h"

#include <system_error>
#include <utility>

#include <QFileInfo>
#include <QStringList>

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/logging_setup.h"
#include "engine/column_check.h"
#include "engine/column_guess.h"
#include "engine/column_mapping.h"
#include "engine/runner.h"
#include "file_io/export.h"
#include "file_io/file_extension.h"
#include "file_io/reading.h"
#include "ui/busy_cursor.h"
#include "ui/dialog_service.h"
#include "ui/dialogs/match_columns_dialog.h"
#include "ui/page_texts.h"
#include "ui/paths.h"
#include "ui/session.h"
#include "ui/window_frame.h"

namespace loomtide::ui {

namespace {

QString findings_text(const std::vector<Finding>& found) {
    if (found.empty()) {
        return QStringLiteral("Your file already looks tidy \u2014 no obvious empty rows or duplicates found.");
    }
    QStringList lines{QStringLiteral("A quick look at your file")};
    for (const Finding& finding : found) {
        // Each finding becomes a bullet line: its count grouped by group_thousands, then its
        // label.
        lines << QStringLiteral("\u2022 %1 %2")
                     .arg(QString::fromStdString(group_thousands(finding.count)),
                          QString::fromStdString(finding.label));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

Workbench::Workbench(WindowFrame& frame, QObject* parent)
    : QObject(parent), frame_(frame), session_(frame.session()), dialogs_(frame.dialogs()) {}

std::optional<QString> Workbench::choose_file(const QString& title) {
    const QString chosen =
        dialogs_.open_file_name(frame_.dialog_parent(), title, QString(), QString::fromUtf8(SPREADSHEET_FILTER));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

SheetChoice Workbench::choose_sheet(const std::filesystem::path& path) {
    const std::vector<std::string> sheets = list_sheets(path);
    // A workbook with no sheets gives the default choice, and no dialog is shown.
    if (sheets.empty()) {
        return {};
    }
    if (sheets.size() == 1) {
        // A single sheet is used without asking.
        return {false, sheets.front()};
    }
    QStringList names;
    for (const std::string& sheet : sheets) {
        names << QString::fromStdString(sheet);
    }
    const std::optional<QString> chosen =
        dialogs_.choose_item(frame_.dialog_parent(), QStringLiteral("Choose a sheet"),
                             QStringLiteral("Which sheet should Loomtide use?"), names, 0);
    // A cancelled dialog, or an answer that is not among the names, counts as cancelled. Otherwise
    // the sheet is taken by its position, which relies on names being built in the same order as
    // sheets.
    const qsizetype position = chosen ? names.indexOf(*chosen) : -1;
    if (position < 0) {
        return {true, std::nullopt};
    }
    return {false, sheets[static_cast<std::size_t>(position)]};
}

void Workbench::open_file(const std::filesystem::path& path, const std::optional<std::string>& sheet) {
    // The old result and table are dropped before file_opening is emitted, so receivers see
    // nothing stale. If read_table then throws, the session holds the new path and no table.
    session_.clear_result();
    session_.dataframe.reset();
    emit file_opening();
    session_.file_path = path;

    QString found;
    {
        // The busy cursor covers only reading and inspecting, and ends before the signal's
        // receivers run.
        BusyCursor busy;
        session_.dataframe = read_table(path, sheet);
        found = findings_text(inspect_dataframe(*session_.dataframe));
    }
    emit file_opened(sheet ? QString::fromStdString(*sheet) : QString(), found);
}

void Workbench::take_file(const std::filesystem::path& path, const Table& table) {
    session_.clear_result();
    session_.file_path = path;
    session_.dataframe = table;
    // No findings are computed for a file that a task read itself.
    emit file_opened(QString(), QStringLiteral("Files were processed locally on this computer."));
}

void Workbench::run_steps(const Workflow& workflow, std::size_t mapped_columns) {
    if (!session_.dataframe) {
        return;
    }
    std::optional<RunResult> outcome;
    {
        BusyCursor busy;
        // Missing columns and invalid steps are refused before anything runs or changes.
        validate_workflow(*session_.dataframe, workflow);
        // An exception from validation or from the run leaves pending_workflow and the result as
        // they were.
        outcome = run(*session_.dataframe, workflow);
    }
    session_.pending_workflow = workflow;
    publish_run_result(*outcome);
    // Only the count of a mapping is logged: its column names stay off the log.
    log_info("Ran automation kind=" + workflow.kind + " before_rows=" + std::to_string(outcome->before_rows) +
             " after_rows=" + std::to_string(outcome->after_rows) +
             (mapped_columns > 0 ? " mapped_columns=" + std::to_string(mapped_columns) : std::string()));
}

void Workbench::publish_run_result(const RunResult& run_result) {
    std::vector<std::string> lines{
        "Input: " + group_thousands(static_cast<std::int64_t>(run_result.before_rows)) + " rows",
        "Output: " + group_thousands(static_cast<std::int64_t>(run_result.after_rows)) + " rows"};
    // The two row-count lines come first, then the run's own statistics in the order it gave them.
    lines.insert(lines.end(), run_result.statistics.begin(), run_result.statistics.end());
    publish_result(run_result.dataframe, lines);
}

void Workbench::run_matching_columns(const QString& title, const Workflow& workflow, const MatchedRun& matched) {
    std::vector<ColumnMatch> matches;
    std::vector<std::string> file_columns;
    try {
        // The workflow is tried as it stands, with no columns mapped; success ends here.
        matched.run(workflow, 0);
        return;
    } catch (const MissingColumnError& refusal) {
        const std::optional<Table>& table = session_.dataframe;
        // Only a "steps" workflow on an open table can have its columns matched. Any other refusal
        // is rethrown unchanged.
        if (!table || workflow.kind != "steps") {
            throw;
        }
        file_columns = table->names();
        matches = propose_column_matches(workflow, file_columns);
        // A column that an earlier step took away is a fault of the automation, not of the file.
        if (matches.empty()) {
            throw;
        }
        // The refusal's own text is shown; declining the offer to match columns ends the action
        // without running anything.
        if (!dialogs_.warning_with_action(frame_.dialog_parent(), title, QString::fromStdString(refusal.what()),
                                          QStringLiteral("Match columns…"))) {
            return;
        }
    }
    // The dialog may offer to run and update only when matched has an update callback.
    MatchColumnsDialog dialog(matches, file_columns, static_cast<bool>(matched.update), frame_.dialog_parent());
    if (dialogs_.exec_dialog(dialog) != QDialog::Accepted || dialog.choice() == MatchColumnsDialog::Choice::cancel) {
        return;
    }
    const ColumnMapping mapping = dialog.mapping();
    // The mapping is checked against the workflow and the file's columns before the renamed
    // workflow runs.
    check_column_mapping(workflow, mapping, file_columns);
    const Workflow renamed = rename_column_references(workflow, mapping);
    matched.run(renamed, mapping.size());
    // The saved automation is updated only after the renamed run has returned, so a run that
    // throws updates nothing.
    if (dialog.choice() == MatchColumnsDialog::Choice::run_and_update && matched.update) {
        matched.update(renamed);
    }
}

void Workbench::publish_result(const Table& table, const std::vector<std::string>& statistics,
                               std::optional<SheetChart> chart) {
    session_.set_result(table, std::move(chart));
    QStringList lines{QStringLiteral("All done \u2014 your automation ran successfully."), QString()};
    for (const std::string& line : statistics) {
        lines << QStringLiteral("\u2022 ") + QString::fromStdString(line);
    }
    emit result_published(lines.join(QLatin1Char('\n')));
    // A fresh result has not been saved anywhere yet, so any earlier saved output is forgotten.
    session_.set_saved_output(std::nullopt);
}

void Workbench::offer_to_remember(Workflow workflow) {
    session_.pending_workflow = std::move(workflow);
    emit remember_offered();
}

void Workbench::save_result() {
    frame_.guarded("save_result_unexpected", QStringLiteral("Unable to save result"), [this] {
        if (!session_.result()) {
            return;
        }
        const std::optional<std::filesystem::path>& source = session_.file_path;
        // The suggestion always ends in .xlsx, beside the source when there is one.
        const std::string stem = source ? source->stem().string() : std::string("Result");
        // A source such as /data/sales.csv suggests /data/sales_Loomtide.xlsx. Without a source
        // the suggestion is a bare Result_Loomtide.xlsx.
        std::filesystem::path suggestion = stem + "_Loomtide.xlsx";
        if (source) {
            suggestion = source->parent_path() / suggestion;
        }
        QString selected_filter;
        QString chosen =
            dialogs_.save_file_name(frame_.dialog_parent(), QStringLiteral("Save result"), to_qstring(suggestion),
                                    QStringLiteral("Excel (*.xlsx);;CSV (*.csv)"), &selected_filter);
        if (chosen.isEmpty()) {
            return;
        }
        // A name without any suffix becomes a workbook, whichever filter was selected; another
        // suffix is left for the export to accept or refuse.
        const std::filesystem::path target = with_default_extension(to_path(chosen), ".xlsx");
        // Replacement is confirmed for the final target, so a typed "report" asks about
        // "report.xlsx".
        const Overwrite overwrite = confirm_overwrite(target);
        if (overwrite == Overwrite::declined) {
            return;
        }
        std::int64_t protected_cells = 0;
        {
            BusyCursor busy;
            // A CSV file leaves the chart out.
            protected_cells =
                save_table(session_.result(), target, source, overwrite == Overwrite::replace, session_.result_chart());
        }
        notify_protected_cells(protected_cells);
        session_.set_saved_output(target);
        frame_.show_status(QStringLiteral("Saved %1").arg(to_qstring(target.filename())), 6000);
    });
}

Overwrite Workbench::confirm_overwrite(const std::filesystem::path& target) {
    std::error_code ignored;
    // An error while checking counts as no file there, so the save goes ahead without asking.
    if (!std::filesystem::exists(target, ignored)) {
        return Overwrite::not_needed;
    }
    const QString name = QFileInfo(to_qstring(target)).fileName();
    const auto answer = dialogs_.question(frame_.dialog_parent(), QStringLiteral("Replace existing file?"),
                                          QStringLiteral("\u201c%1\u201d already exists. Replace it?").arg(name));
    // Any answer other than Yes declines, and the save is dropped.
    return answer == QMessageBox::Yes ? Overwrite::replace : Overwrite::declined;
}

void Workbench::notify_protected_cells(std::int64_t count) {
    // A count of zero, or below zero, shows no message.
    if (count <= 0) {
        return;
    }
    dialogs_.information(frame_.dialog_parent(), QStringLiteral("Potential formulas protected"),
                         QStringLiteral("Loomtide protected %1 text value(s) that spreadsheet programs could "
                                        "otherwise interpret as formulas. An apostrophe was added at export.")
                             .arg(QString::fromStdString(group_thousands(count))));
}

}  // namespace loomtide::ui
