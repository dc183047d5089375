// The advanced editor's ways in and out, and its file and sheet.
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include "file_io/reading.h"
#include "ui/action_dialog.h"
#include "ui/advanced_page.h"
#include "ui/busy_cursor.h"
#include "ui/dialog_service.h"
#include "ui/editor_preview.h"
#include "ui/elided_label.h"
#include "ui/paths.h"
#include "ui/session.h"
#include "ui/step_editor.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

namespace {

/// The first things a new custom automation can do, and the kind of step each one starts with.
struct FirstStep {
    // The text offered in the first-step dialog.
    const char* choice;
    // The step type passed to add_first_step.
    const char* type;
};
// The order here is the order of the choices in the dialog, and the position of the picked choice
// indexes back into this array.
constexpr FirstStep FIRST_STEPS[] = {
    {"Clean data", "remove_empty_rows"},         {"Keep or remove rows", "filter"}, {"Change columns", "keep_columns"},
    {"Calculate something", "calculate_column"}, {"Organize data", "sort"},
};

// Only the last path component, as shown on the file label.
QString file_name(const std::filesystem::path& path) {
    return QFileInfo(to_qstring(path)).fileName();
}

}  // namespace

void AdvancedPage::create_custom() {
    // The file is opened before the first step is asked for, so cancelling the step choice returns
    // with the file already opened in the workbench.
    const std::optional<QString> chosen = window_.workbench().choose_file();
    if (!chosen) {
        return;
    }
    const std::filesystem::path path = to_path(*chosen);
    std::vector<std::string> sheets;
    const bool opened = window_.guarded("create_custom_unexpected", QStringLiteral("Unable to open this file"), [&] {
        // A workbook is read from its first sheet, without asking.
        window_.workbench().open_file(path);
        sheets = list_sheets(path);
    });
    // A false result from guarded ends the flow here, before the step dialog.
    if (!opened) {
        return;
    }
    window_.guarded("create_custom_unexpected", QStringLiteral("Create my own automation"), [&] {
        QStringList choices;
        for (const FirstStep& first : FIRST_STEPS) {
            choices << QString::fromUtf8(first.choice);
        }
        const std::optional<QString> picked =
            window_.dialogs().choose_item(window_.dialog_parent(), QStringLiteral("Create my own automation"),
                                          QStringLiteral("What would you like Loomtide to do first?"), choices, 0);
        // indexOf maps the picked text back to its position in choices, and so in FIRST_STEPS; no
        // pick gives -1.
        const qsizetype position = picked ? choices.indexOf(*picked) : -1;
        if (position < 0) {
            return;
        }
        window_.show_page(Page::advanced);
        advanced_file->set_full_text(file_name(path));
        preview->show_original(*session_.dataframe);
        // The sheet choice follows the file now shown, so it never offers another file's sheets.
        _fill_sheets(sheets);
        // The old steps, name and history are cleared before the first step is added, so that step
        // starts an otherwise empty automation.
        session_.actions.clear();
        name_edit->clear();
        steps->refresh_actions();
        _reset_history();
        steps->add_first_step(FIRST_STEPS[position].type);
    });
}

void AdvancedPage::leave_advanced() {
    window_.guarded("leave_advanced_unexpected", QStringLiteral("Back to simple mode"), [this] {
        // Leaving with no changes asks nothing; only a dirty session asks, and any answer but Yes
        // stays on the page.
        if (session_.dirty()) {
            const auto answer = window_.dialogs().question(window_.dialog_parent(), QStringLiteral("Unsaved changes"),
                                                           QStringLiteral("Leave without saving your changes?"));
            if (answer != QMessageBox::Yes) {
                return;
            }
        }
        // The steps and the name stay for the next visit, now counted as unchanged.
        _mark_saved();
        window_.show_page(Page::home);
    });
}

void AdvancedPage::choose_advanced_file() {
    const std::optional<QString> chosen = window_.workbench().choose_file();
    if (!chosen) {
        return;
    }
    const std::filesystem::path path = to_path(*chosen);
    // The old result, table and preview are dropped before reading, so a failed read leaves no
    // table from the previous file.
    session_.clear_result();
    session_.dataframe.reset();
    preview->clear_original();
    session_.file_path = path;
    _reset_history();
    window_.guarded("choose_advanced_file_unexpected", QStringLiteral("Unable to open this file"), [&] {
        const std::vector<std::string> sheets = list_sheets(path);
        _fill_sheets(sheets);
        // The first sheet is read when the file lists any; with none, read_table gets no sheet
        // name.
        _read_sheet(path, sheets.empty() ? std::nullopt : std::optional<std::string>(sheets.front()));
        advanced_file->set_full_text(file_name(path));
        update_advanced_run();
    });
}

void AdvancedPage::_fill_sheets(const std::vector<std::string>& sheets) {
    // Blocking signals keeps clear and addItem from firing _advanced_sheet_changed and reading the
    // file again.
    const QSignalBlocker quiet(sheet_combo);
    sheet_combo->clear();
    for (const std::string& sheet : sheets) {
        sheet_combo->addItem(QString::fromStdString(sheet));
    }
    // A single sheet is shown but cannot be changed; two or more sheets enable the choice.
    sheet_combo->setEnabled(sheets.size() >= 2);
    sheet_combo->setVisible(!sheets.empty());
}

void AdvancedPage::_read_sheet(const std::filesystem::path& path, const std::optional<std::string>& sheet) {
    {
        // The busy cursor lasts only for the read, not for filling the preview.
        BusyCursor busy;
        session_.dataframe = read_table(path, sheet);
    }
    preview->show_original(*session_.dataframe);
}

void AdvancedPage::_advanced_sheet_changed(const QString& sheet) {
    // Without a file, or on the empty text that a cleared selector sends, nothing is read.
    if (!session_.file_path || sheet.isEmpty()) {
        return;
    }
    window_.guarded("advanced_sheet_unexpected", QStringLiteral("Unable to open sheet"), [&] {
        session_.clear_result();
        session_.dataframe.reset();
        preview->clear_original();
        _read_sheet(*session_.file_path, sheet.toStdString());
        update_advanced_run();
    });
}

}  // namespace loomtide::ui
