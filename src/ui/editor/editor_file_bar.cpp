/*
 * Holds the editor's file line: the elided file name, "Choose file…" and the sheet combo. Choosing
 * a file clears the session's result and table, sets the session's file path, then reads its first
 * sheet. Choosing a sheet rereads that sheet from the same path. The reading, file_chosen and
 * table_read signals let the page clear and redraw its preview and reset its history in step with
 * these reads.
 */
#include "ui/editor/editor_file_bar.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "file_io/reading.h"
#include "ui/busy_cursor.h"
#include "ui/page_texts.h"
#include "ui/paths.h"
#include "ui/session.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/named_widgets.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

namespace {

// Only the last part of the path is shown, as "data.xlsx" for a file in any folder.
QString file_name(const std::filesystem::path& path) {
    return QFileInfo(to_qstring(path)).fileName();
}

}  // namespace

EditorFileBar::EditorFileBar(WindowFrame& window, QWidget* parent)
    : QWidget(parent), window_(window), session_(window.session()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* file_row = new QHBoxLayout();
    advanced_file = new ElidedLabel(QString::fromUtf8(NO_FILE_TEXT), this);
    file_row->addWidget(advanced_file, 1);
    choose_file_btn = named_button(QStringLiteral("Choose file\u2026"), nullptr, this);
    connect(choose_file_btn, &QPushButton::clicked, this, &EditorFileBar::choose_advanced_file);
    file_row->addWidget(choose_file_btn);
    layout->addLayout(file_row);

    // Always shown, so the line keeps its place: empty and disabled before a file and for a CSV.
    sheet_combo = new QComboBox(this);
    sheet_combo->setEnabled(false);
    // Each change of text reads that sheet; fill_sheets blocks this signal, so filling the list
    // does not trigger a read.
    connect(sheet_combo, &QComboBox::currentTextChanged, this, &EditorFileBar::advanced_sheet_changed);
    layout->addWidget(sheet_combo);
}

void EditorFileBar::show_file(const std::filesystem::path& path, const std::vector<std::string>& sheets) {
    advanced_file->set_full_text(file_name(path));
    // The sheet choice follows the file now shown, so it never offers another file's sheets.
    fill_sheets(sheets);
}

void EditorFileBar::show_empty() {
    advanced_file->set_full_text(QString::fromUtf8(NO_FILE_TEXT));
    // With no file path set, emptying the sheet selector loads nothing.
    sheet_combo->clear();
    sheet_combo->setEnabled(false);
}

void EditorFileBar::choose_advanced_file() {
    const std::optional<QString> chosen = window_.workbench().choose_file();
    if (!chosen) {
        return;
    }
    const std::filesystem::path path = to_path(*chosen);
    // The old result and table are dropped before reading, so a file that fails to read leaves no
    // table from the previous file behind.
    session_.clear_result();
    session_.dataframe.reset();
    emit reading();
    session_.file_path = path;
    // The path is set before file_chosen, and the table is only read after it, so the page resets
    // its history before the new table arrives.
    emit file_chosen();
    window_.guarded("choose_advanced_file_unexpected", QStringLiteral("Unable to open this file"), [&] {
        const std::vector<std::string> sheets = list_sheets(path);
        fill_sheets(sheets);
        // Workbooks start on their first sheet; a file with no sheets, such as a CSV, is read with
        // no sheet name.
        read_sheet(path, sheets.empty() ? std::nullopt : std::optional<std::string>(sheets.front()));
        // The name changes only after a successful read, because a throw ends the guarded lambda
        // before this line.
        advanced_file->set_full_text(file_name(path));
    });
}

void EditorFileBar::fill_sheets(const std::vector<std::string>& sheets) {
    const QSignalBlocker quiet(sheet_combo);
    sheet_combo->clear();
    for (const std::string& sheet : sheets) {
        sheet_combo->addItem(QString::fromStdString(sheet));
    }
    // Enabled only when there is something to choose: a workbook with one sheet, or a CSV with
    // none, leaves it disabled.
    sheet_combo->setEnabled(sheets.size() >= 2);
}

void EditorFileBar::read_sheet(const std::filesystem::path& path, const std::optional<std::string>& sheet) {
    {
        BusyCursor busy;
        session_.dataframe = read_table(path, sheet);
    }
    // Emitted after the busy cursor's scope ends, and only when read_table did not throw.
    emit table_read();
}

void EditorFileBar::advanced_sheet_changed(const QString& sheet) {
    // An empty text comes from the combo being cleared, as in show_empty; nothing is read then.
    if (!session_.file_path || sheet.isEmpty()) {
        return;
    }
    window_.guarded("advanced_sheet_unexpected", QStringLiteral("Unable to open sheet"), [&] {
        session_.clear_result();
        session_.dataframe.reset();
        emit reading();
        read_sheet(*session_.file_path, sheet.toStdString());
    });
}

}  // namespace loomtide::ui
