/*
 * Shows the DialogService's dialogs with Qt's own modal boxes and sends addresses to the desktop's
 * URL handler. Most methods pass their arguments straight to a static Qt dialog. The two input
 * choosers turn Qt's ok flag into an empty optional on cancel, and warning_with_action builds its
 * own box to report which button closed it.
 */
#include "ui/qt_dialog_service.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

namespace loomtide::ui {

QMessageBox::StandardButton QtDialogService::question(QWidget* parent, const QString& title, const QString& text) {
    // Only Yes and No are offered, so callers check for Yes.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No);
}

void QtDialogService::warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

bool QtDialogService::warning_with_action(QWidget* parent, const QString& title, const QString& text,
                                          const QString& action) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    // The action button is added beside Ok, and its pointer is kept to compare against the button
    // that closes the box.
    const QPushButton* extra = box.addButton(action, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    // Enter and Escape both choose Ok, so the method returns true only when the extra button is
    // clicked.
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == extra;
}

void QtDialogService::information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

QString QtDialogService::open_file_name(QWidget* parent, const QString& caption, const QString& directory,
                                        const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QStringList QtDialogService::open_file_names(QWidget* parent, const QString& caption, const QString& directory,
                                             const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, caption, directory, filter);
}

QString QtDialogService::save_file_name(QWidget* parent, const QString& caption, const QString& suggestion,
                                        const QString& filter, QString* selected_filter) {
    return QFileDialog::getSaveFileName(parent, caption, suggestion, filter, selected_filter);
}

QString QtDialogService::existing_directory(QWidget* parent, const QString& caption, const QString& directory) {
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

std::optional<QString> QtDialogService::choose_item(QWidget* parent, const QString& title, const QString& label,
                                                    const QStringList& items, int current) {
    bool ok = false;
    // Passing false makes the list read-only, so only one of the given items can come back, and
    // current is the index that starts selected.
    const QString chosen = QInputDialog::getItem(parent, title, label, items, current, false, &ok);
    // A cancel gives nullopt, which keeps it apart from choosing an item whose text is empty.
    if (!ok) {
        return std::nullopt;
    }
    return chosen;
}

std::optional<QString> QtDialogService::text_input(QWidget* parent, const QString& title, const QString& label,
                                                   const QString& text) {
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    // A cancel gives nullopt, while an accepted empty field returns an empty string.
    if (!ok) {
        return std::nullopt;
    }
    return answer;
}

void QtDialogService::open_url(const QUrl& url) {
    // The outcome is ignored: without a handler for the address nothing happens.
    QDesktopServices::openUrl(url);
}

int QtDialogService::exec_dialog(QDialog& dialog) {
    // The value returned is exec's result code, for example QDialog::Accepted or
    // QDialog::Rejected.
    return dialog.exec();
}

}  // namespace loomtide::ui
