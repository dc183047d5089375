/*
 * Implements the test double for the dialog service. Each override first records a DialogCall with
 * its kind and arguments, then answers from the front of its own queue, or gives the cancel-like
 * answer when that queue is empty. Because a call is recorded before it is answered, on_call runs
 * while the window is still waiting for the answer, so a test can inspect the window at that
 * moment. Each call uses up at most one answer, in call order. Recorded calls build up until
 * clear_calls.
 */
#include "ui/scripted_dialog_service.h"

#include <utility>

#include <QDialog>

namespace loomtide::ui {

namespace {

// Returns and removes the front answer, or returns when_empty without touching the queue; for
// example, a queue holding {Yes} answers two questions with Yes, then No.
template <typename T>
T take(std::deque<T>& queue, const T& when_empty) {
    T answer = queue.empty() ? when_empty : queue.front();
    if (!queue.empty()) {
        queue.pop_front();
    }
    return answer;
}

}  // namespace

// Returns copies of the matching calls in the order they were recorded; the kind must match
// exactly, including case.
std::vector<DialogCall> ScriptedDialogService::calls_of(const QString& kind) const {
    std::vector<DialogCall> found;
    for (const DialogCall& call : calls) {
        if (call.kind == kind) {
            found.push_back(call);
        }
    }
    return found;
}

// on_call is optional; when it is empty, the call is only stored.
void ScriptedDialogService::record(DialogCall call) {
    calls.push_back(std::move(call));
    if (on_call) {
        on_call(calls.back());
    }
}

// The parent widget is ignored here, as in every override.
QMessageBox::StandardButton ScriptedDialogService::question(QWidget*, const QString& title, const QString& text) {
    record({QStringLiteral("question"), title, text, {}});
    return take(question_answers, QMessageBox::No);
}

void ScriptedDialogService::warning(QWidget*, const QString& title, const QString& text) {
    record({QStringLiteral("warning"), title, text, {}});
}

// Recorded as a warning, so a test that looks for the box finds it whether or not it offers more.
bool ScriptedDialogService::warning_with_action(QWidget*, const QString& title, const QString& text,
                                                const QString& action) {
    // The second button's text is kept in items; the answer defaults to false, meaning OK was
    // pressed.
    record({QStringLiteral("warning"), title, text, {action}});
    return take(warning_action_answers, false);
}

void ScriptedDialogService::information(QWidget*, const QString& title, const QString& text) {
    record({QStringLiteral("information"), title, text, {}});
}

QString ScriptedDialogService::open_file_name(QWidget*, const QString& caption, const QString& directory,
                                              const QString& filter) {
    record({QStringLiteral("open_file_name"), caption, directory, {filter}});
    return take(open_file_answers, QString());
}

QStringList ScriptedDialogService::open_file_names(QWidget*, const QString& caption, const QString& directory,
                                                   const QString& filter) {
    record({QStringLiteral("open_file_names"), caption, directory, {filter}});
    return take(open_files_answers, QStringList());
}

QString ScriptedDialogService::save_file_name(QWidget*, const QString& caption, const QString& suggestion,
                                              const QString& filter, QString* selected_filter) {
    record({QStringLiteral("save_file_name"), caption, suggestion, {filter}});
    // With no queued answer both parts are empty: an empty name means cancelled, and the selected
    // filter is cleared as well.
    auto [name, chosen_filter] = take(save_file_answers, std::pair<QString, QString>());
    if (selected_filter != nullptr) {
        *selected_filter = chosen_filter;
    }
    return name;
}

QString ScriptedDialogService::existing_directory(QWidget*, const QString& caption, const QString& directory) {
    record({QStringLiteral("existing_directory"), caption, directory, {}});
    return take(directory_answers, QString());
}

std::optional<QString> ScriptedDialogService::choose_item(QWidget*, const QString& title, const QString& label,
                                                          const QStringList& items, int) {
    // The whole list of entries is recorded; the starting index is ignored.
    record({QStringLiteral("choose_item"), title, label, items});
    return take(item_answers, std::optional<QString>());
}

std::optional<QString> ScriptedDialogService::text_input(QWidget*, const QString& title, const QString& label,
                                                         const QString& text) {
    record({QStringLiteral("text_input"), title, label, {text}});
    return take(text_answers, std::optional<QString>());
}

void ScriptedDialogService::open_url(const QUrl& url) {
    // The address goes in the text field and the title is left empty.
    record({QStringLiteral("open_url"), {}, url.toString(), {}});
}

int ScriptedDialogService::exec_dialog(QDialog& dialog) {
    // The window title and object name are recorded so a test can tell which of the program's
    // dialogs came up.
    record({QStringLiteral("dialog"), dialog.windowTitle(), dialog.objectName(), {}});
    if (dialog_scripts.empty()) {
        return QDialog::Rejected;
    }
    // The script is taken off the queue before it runs, so a dialog it opens in turn gets the next
    // script, not the same one.
    const std::function<int(QDialog&)> script = std::move(dialog_scripts.front());
    dialog_scripts.pop_front();
    return script(dialog);
}

}  // namespace loomtide::ui
