#include <system_error>

#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include "core/format.h"
#include "ui/main_window.h"
#include "ui/paths.h"

namespace loomtide::ui {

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

void MainWindow::_notify_protected_cells(std::size_t count) {
    if (count == 0) {
        return;
    }
    dialogs_->information(this, QStringLiteral("Potential formulas protected"),
                          QStringLiteral("Loomtide protected %1 text value(s) that spreadsheet programs could otherwise "
                                         "interpret as formulas. An apostrophe was added at export.")
                              .arg(QString::fromStdString(group_thousands(static_cast<std::int64_t>(count)))));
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
