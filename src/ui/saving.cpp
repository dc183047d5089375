/*
 * Saves the current result to a file the user picks, and later opens that file or its folder on
 * the desktop. save_result suggests a name, asks for the target, confirms a replacement, writes
 * under a busy cursor and reports any protected cells. It then records the target in the session,
 * which is where open_saved_file and open_saved_folder read it from. The whole save runs inside
 * window_.guarded, so an unexpected failure is reported as "Unable to save result". Cancelling the
 * file dialog or declining the replacement returns before anything is written or recorded.
 */
#include <system_error>

#include <QFileInfo>
#include <QUrl>

#include "core/format.h"
#include "file_io/export.h"
#include "file_io/file_extension.h"
#include "ui/busy_cursor.h"
#include "ui/main_window.h"
#include "ui/paths.h"
#include "ui/session.h"
#include "ui/workspace_page.h"

namespace loomtide::ui {

void WorkspacePage::save_result() {
    window_.guarded("save_result_unexpected", QStringLiteral("Unable to save result"), [this] {
        // With no result there is nothing to save, so the command returns quietly.
        if (!session_.result()) {
            return;
        }
        const std::optional<std::filesystem::path>& source = session_.file_path;
        // The suggestion always ends in .xlsx, beside the source when there is one.
        const std::string stem = source ? source->stem().string() : std::string("Result");
        // Example: source /data/sales.csv gives /data/sales_Loomtide.xlsx; with no source the
        // suggestion is a bare Result_Loomtide.xlsx.
        std::filesystem::path suggestion = stem + "_Loomtide.xlsx";
        if (source) {
            suggestion = source->parent_path() / suggestion;
        }
        // Filled in by the dialog, but the target's extension is decided from the chosen name
        // alone.
        QString selected_filter;
        QString chosen =
            window_.dialogs().save_file_name(&window_, QStringLiteral("Save result"), to_qstring(suggestion),
                                             QStringLiteral("Excel (*.xlsx);;CSV (*.csv)"), &selected_filter);
        if (chosen.isEmpty()) {
            return;
        }
        // A name without any suffix becomes a workbook, whichever filter was selected; another
        // suffix is left for the export to accept or refuse.
        const std::filesystem::path target = with_default_extension(to_path(chosen), ".xlsx");
        // Asked before writing; the answer becomes the replace flag passed to save_table.
        const Overwrite overwrite = _confirm_overwrite(target);
        if (overwrite == Overwrite::declined) {
            return;
        }
        // save_table returns how many text cells it prefixed so that spreadsheet programs do not
        // read them as formulas.
        std::int64_t protected_cells = 0;
        {
            // The busy cursor ends with this block, so the notice after it is shown with the
            // normal cursor.
            BusyCursor busy;
            protected_cells = save_table(session_.result(), target, source, overwrite == Overwrite::replace);
        }
        _notify_protected_cells(protected_cells);
        // Recorded only after save_table returns, so a save that throws keeps the previous saved
        // output.
        session_.set_saved_output(target);
        window_.show_status(QStringLiteral("Saved %1").arg(to_qstring(target.filename())), 6000);
    });
}

Overwrite WorkspacePage::_confirm_overwrite(const std::filesystem::path& target) {
    // If the check itself fails, the file counts as absent and no question is asked.
    std::error_code ignored;
    if (!std::filesystem::exists(target, ignored)) {
        return Overwrite::not_needed;
    }
    const QString name = QFileInfo(to_qstring(target)).fileName();
    const auto answer =
        window_.dialogs().question(&window_, QStringLiteral("Replace existing file?"),
                                   QStringLiteral("\u201c%1\u201d already exists. Replace it?").arg(name));
    // Any answer other than Yes, including closing the box, declines the save.
    return answer == QMessageBox::Yes ? Overwrite::replace : Overwrite::declined;
}

void WorkspacePage::_notify_protected_cells(std::int64_t count) {
    // Zero protected cells, or a negative count, shows no box.
    if (count <= 0) {
        return;
    }
    window_.dialogs().information(
        &window_, QStringLiteral("Potential formulas protected"),
        QStringLiteral("Loomtide protected %1 text value(s) that spreadsheet programs could otherwise "
                       "interpret as formulas. An apostrophe was added at export.")
            .arg(QString::fromStdString(group_thousands(count))));
}

void WorkspacePage::open_saved_file() {
    const std::optional<std::filesystem::path>& saved = session_.saved_output();
    if (!saved) {
        return;
    }
    // The file is handed to the dialog service as a local-file URL, so tests see the request as an
    // open_url call.
    window_.dialogs().open_url(QUrl::fromLocalFile(to_qstring(*saved)));
}

void WorkspacePage::open_saved_folder() {
    const std::optional<std::filesystem::path>& saved = session_.saved_output();
    if (!saved) {
        return;
    }
    std::error_code ignored;
    // A split saves into a folder, which is opened itself; a file opens the folder that holds it.
    const std::filesystem::path folder = std::filesystem::is_directory(*saved, ignored) ? *saved : saved->parent_path();
    window_.dialogs().open_url(QUrl::fromLocalFile(to_qstring(folder)));
}

}  // namespace loomtide::ui
