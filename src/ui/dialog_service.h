#pragma once

#include <optional>

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

class QDialog;
class QWidget;

namespace loomtide::ui {

/// Every modal question, message box, file and input dialog and every hand-off to the desktop
/// goes through this interface, so that the window can be driven headless with scripted answers.
class DialogService {
public:
    virtual ~DialogService() = default;

    /// A Yes/No question; any answer but Yes cancels the operation that asked.
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    /// The same warning box with a second button, `action`, beside OK; true when the user pressed
    /// `action`, false for OK, Escape or closing the box.
    virtual bool warning_with_action(QWidget* parent, const QString& title, const QString& text,
                                     const QString& action) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;

    /// One existing file; empty when cancelled.
    virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& directory,
                                   const QString& filter) = 0;
    /// Several existing files; empty when cancelled.
    virtual QStringList open_file_names(QWidget* parent, const QString& caption, const QString& directory,
                                        const QString& filter) = 0;
    /// A file to write; empty when cancelled. `selected_filter`, when given, receives the filter chosen.
    virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& suggestion,
                                   const QString& filter, QString* selected_filter = nullptr) = 0;
    /// An existing folder; empty when cancelled.
    virtual QString existing_directory(QWidget* parent, const QString& caption, const QString& directory) = 0;

    /// One entry of a fixed list (not editable), `current` preselected; nothing when cancelled.
    virtual std::optional<QString> choose_item(QWidget* parent, const QString& title, const QString& label,
                                               const QStringList& items, int current = 0) = 0;
    /// A line of text, starting as `text`; nothing when cancelled.
    virtual std::optional<QString> text_input(QWidget* parent, const QString& title, const QString& label,
                                              const QString& text = {}) = 0;

    /// Opens a file, folder or address with the desktop's default handler; no handler reports nothing.
    virtual void open_url(const QUrl& url) = 0;

    /// Runs one of the program's own dialogs (welcome, privacy, set-up, step...) modally until it
    /// closes; returns its result code (QDialog::Accepted or QDialog::Rejected).
    virtual int exec_dialog(QDialog& dialog) = 0;
};

}  // namespace loomtide::ui
