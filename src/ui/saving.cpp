#include <system_error>

#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include "core/format.h"
#include "file_io/export.h"
#include "ui/busy_cursor.h"
#include "ui/main_window.h"
#include "ui/paths.h"

namespace loomtide::ui {

void MainWindow::save_result() {
    guarded("save_result_unexpected", QStringLiteral("Unable to save result"), [this] {
        if (!result) {
            return;
        }
        // The suggestion always ends in .xlsx, beside the source when there is one.
        const std::string stem = file_path ? file_path->stem().string() : std::string("Result");
        std::filesystem::path suggestion = stem + "_Loomtide.xlsx";
        if (file_path) {
            suggestion = file_path->parent_path() / suggestion;
        }
        QString selected_filter;
        QString chosen = dialogs_->save_file_name(this, QStringLiteral("Save result"), to_qstring(suggestion),
                                                  QStringLiteral("Excel (*.xlsx);;CSV (*.csv)"), &selected_filter);
        if (chosen.isEmpty()) {
            return;
        }
        // A name without any suffix becomes a workbook, whichever filter was selected; another
        // suffix is left for the export to accept or refuse.
        if (QFileInfo(chosen).suffix().isEmpty()) {
            chosen += QStringLiteral(".xlsx");
        }
        const std::filesystem::path target = to_path(chosen);
        const Overwrite overwrite = _confirm_overwrite(target);
        if (overwrite == Overwrite::declined) {
            return;
        }
        std::int64_t protected_cells = 0;
        {
            BusyCursor busy;
            protected_cells = save_table(result, target, file_path, overwrite == Overwrite::replace);
        }
        _notify_protected_cells(protected_cells);
        saved_output = target;
        open_saved_btn->setEnabled(true);
        open_folder_btn->setEnabled(true);
        statusBar()->showMessage(QStringLiteral("Saved %1").arg(QFileInfo(chosen).fileName()), 6000);
    });
}

Overwrite MainWindow::_confirm_overwrite(const std::filesystem::path& target) {
    std::error_code ignored;
    if (!std::filesystem::exists(target, ignored)) {
        return Overwrite::not_needed;
    }
    const QString name = QFileInfo(to_qstring(target)).fileName();
    const auto answer = dialogs_->question(this, QStringLiteral("Replace existing file?"),
                                           QStringLiteral("\u201c%1\u201d already exists. Replace it?").arg(name));
    return answer == QMessageBox::Yes ? Overwrite::replace : Overwrite::declined;
}

void MainWindow::_notify_protected_cells(std::int64_t count) {
    if (count <= 0) {
        return;
    }
    dialogs_->information(
        this, QStringLiteral("Potential formulas protected"),
        QStringLiteral("Loomtide protected %1 text value(s) that spreadsheet programs could otherwise "
                       "interpret as formulas. An apostrophe was added at export.")
            .arg(QString::fromStdString(group_thousands(count))));
}

void MainWindow::open_saved_file() {
    if (!saved_output) {
        return;
    }
    dialogs_->open_url(QUrl::fromLocalFile(to_qstring(*saved_output)));
}

void MainWindow::open_saved_folder() {
    if (!saved_output) {
        return;
    }
    std::error_code ignored;
    // A split saves into a folder, which is opened itself; a file opens the folder that holds it.
    const std::filesystem::path folder =
        std::filesystem::is_directory(*saved_output, ignored) ? *saved_output : saved_output->parent_path();
    dialogs_->open_url(QUrl::fromLocalFile(to_qstring(folder)));
}

}  // namespace loomtide::ui
