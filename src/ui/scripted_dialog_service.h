#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "ui/dialog_service.h"

namespace loomtide::ui {

/// One dialog that the window asked for: its kind ("question", "warning", "information",
/// "open_file_name", "open_file_names", "save_file_name", "existing_directory", "choose_item",
/// "text_input", "open_url", "dialog"), its title or caption, its text (the suggested name or start folder
/// of a file dialog, the label of an input dialog, the address of a hand-off) and its list (the
/// entries of a choice, the filter of a file dialog, the second button of a warning).
struct DialogCall {
    QString kind;
    QString title;
    QString text;
    QStringList items;
};

/// Answers dialogs from queues filled in advance and records every call, for headless tests.
/// An empty queue answers like a user who cancels: No, an empty name, nothing chosen.
class ScriptedDialogService : public DialogService {
public:
    std::deque<QMessageBox::StandardButton> question_answers;
    /// Whether the user presses the second button of a warning that has one (else OK).
    std::deque<bool> warning_action_answers;
    std::deque<QString> open_file_answers;
    std::deque<QStringList> open_files_answers;
    /// The chosen name and the filter that was selected with it.
    std::deque<std::pair<QString, QString>> save_file_answers;
    std::deque<QString> directory_answers;
    std::deque<std::optional<QString>> item_answers;
    std::deque<std::optional<QString>> text_answers;
    /// Plays the user's part in one of the program's own dialogs: sets its widgets, presses its
    /// buttons, and returns the result code. Without a script a dialog is rejected, as by Escape.
    std::deque<std::function<int(QDialog&)>> dialog_scripts;

    std::vector<DialogCall> calls;
    /// Called with every call as it is made, before it is answered: a test looks at the window
    /// while a question or message is on screen.
    std::function<void(const DialogCall&)> on_call;

    /// The calls of one kind, in order.
    std::vector<DialogCall> calls_of(const QString& kind) const;
    /// Forgets the recorded calls (the queued answers stay).
    void clear_calls() { calls.clear(); }

    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    bool warning_with_action(QWidget* parent, const QString& title, const QString& text,
                             const QString& action) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    QString open_file_name(QWidget* parent, const QString& caption, const QString& directory,
                           const QString& filter) override;
    QStringList open_file_names(QWidget* parent, const QString& caption, const QString& directory,
                                const QString& filter) override;
    QString save_file_name(QWidget* parent, const QString& caption, const QString& suggestion, const QString& filter,
                           QString* selected_filter = nullptr) override;
    QString existing_directory(QWidget* parent, const QString& caption, const QString& directory) override;
    std::optional<QString> choose_item(QWidget* parent, const QString& title, const QString& label,
                                       const QStringList& items, int current = 0) override;
    std::optional<QString> text_input(QWidget* parent, const QString& title, const QString& label,
                                      const QString& text = {}) override;
    void open_url(const QUrl& url) override;
    int exec_dialog(QDialog& dialog) override;

private:
    void record(DialogCall call);
};

}  // namespace loomtide::ui
