/*
 * Gives WorkspacePage its file side: choosing a spreadsheet, choosing a sheet, reading it into the
 * session and showing it with its findings. _choose_sheet comes before _set_file; _set_file clears
 * the result and the old table, reads the file under a busy cursor, inspects the table for
 * findings and hands all of it to _show_file, which fills the preview and the file line.
 */
#include <QFileInfo>
#include <QLabel>
#include <QStringList>
#include <QTabWidget>

#include "core/diagnostics.h"
#include "core/format.h"
#include "file_io/reading.h"
#include "ui/busy_cursor.h"
#include "ui/data_frame_model.h"
#include "ui/main_window.h"
#include "ui/page_texts.h"
#include "ui/paths.h"
#include "ui/session.h"
#include "ui/workspace_page.h"

namespace loomtide::ui {

namespace {

QString grouped(std::int64_t count) {
    return QString::fromStdString(group_thousands(count));
}

// No findings give one reassuring line; otherwise a heading and one bullet per finding, the
// grouped count before the label. A single finding with count 3 and label "empty rows" gives "A
// quick look at your file" then "• 3 empty rows".
QString findings_text(const std::vector<Finding>& found) {
    if (found.empty()) {
        return QStringLiteral("Your file already looks tidy \u2014 no obvious empty rows or duplicates found.");
    }
    QStringList lines{QStringLiteral("A quick look at your file")};
    for (const Finding& finding : found) {
        lines << QStringLiteral("\u2022 %1 %2").arg(grouped(finding.count), QString::fromStdString(finding.label));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

std::optional<QString> WorkspacePage::choose_file(const QString& title) {
    const QString chosen =
        window_.dialogs().open_file_name(&window_, title, QString(), QString::fromUtf8(SPREADSHEET_FILTER));
    // The dialog returns an empty string on cancel, which becomes nothing.
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

SheetChoice WorkspacePage::_choose_sheet(const std::filesystem::path& path) {
    const std::vector<std::string> sheets = list_sheets(path);
    // A file with no sheets to list gives a choice that is neither cancelled nor a sheet, so it is
    // read whole.
    if (sheets.empty()) {
        return {};
    }
    // A single sheet is taken without asking.
    if (sheets.size() == 1) {
        return {false, sheets.front()};
    }
    QStringList names;
    for (const std::string& sheet : sheets) {
        names << QString::fromStdString(sheet);
    }
    const std::optional<QString> chosen = window_.dialogs().choose_item(
        &window_, QStringLiteral("Choose a sheet"), QStringLiteral("Which sheet should Loomtide use?"), names, 0);
    // names holds the sheets in the same order, so a found position indexes sheets directly; a
    // cancelled dialog or a name not in the list counts as cancelled.
    const qsizetype position = chosen ? names.indexOf(*chosen) : -1;
    if (position < 0) {
        return {true, std::nullopt};
    }
    return {false, sheets[static_cast<std::size_t>(position)]};
}

void WorkspacePage::_set_file(const std::filesystem::path& path, const std::optional<std::string>& sheet) {
    // The result is cleared and the old table dropped before reading, so a read that throws leaves
    // no stale table or result behind; file_path is set first and so names the new file even then.
    _clear_result_state();
    session_.dataframe.reset();
    original_model->set_frame(Table());
    session_.file_path = path;

    QString found;
    {
        BusyCursor busy;
        session_.dataframe = read_table(path, sheet);
        found = findings_text(inspect_dataframe(*session_.dataframe));
    }
    _show_file(path, *session_.dataframe, sheet, found);
}

void WorkspacePage::_show_file(const std::filesystem::path& path, const Table& table,
                               const std::optional<std::string>& sheet, const QString& findings_line) {
    original_model->set_frame(table);
    preview_tabs->setCurrentIndex(0);
    preview_tabs->setTabEnabled(1, false);

    const QString separator = QStringLiteral("   \u00b7   ");
    QString line = QFileInfo(to_qstring(path)).fileName() + separator +
                   grouped(static_cast<std::int64_t>(table.row_count())) + QStringLiteral(" rows") + separator +
                   QString::number(table.column_count()) + QStringLiteral(" columns");
    // The sheet part appears only when a sheet was passed.
    if (sheet) {
        line += separator + QStringLiteral("Sheet: ") + QString::fromStdString(*sheet);
    }
    file_info->setText(line);
    findings->setText(findings_line);
}

}  // namespace loomtide::ui
