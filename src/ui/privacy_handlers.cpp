/*
 * Carries out the window's privacy actions: opening the privacy dialog and the four handlers that
 * its buttons reach. Each handler runs inside guarded, so the LoomtideError that deleting makes
 * from a filesystem error becomes a warning under that handler's own title.
 */
#include <filesystem>

#include <QSettings>

#include "core/errors.h"
#include "file_io/atomic_write.h"
#include "privacy/privacy.h"
#include "ui/main_window.h"
#include "ui/privacy_dialog.h"
#include "ui/session.h"

// The privacy dialog's handlers: each asks where it deletes, calls the privacy operation, brings
// the window's state in line and reports. A failure ends the handler where it happened: the
// window's state is left as it was and what was deleted before stays deleted.
namespace loomtide::ui {

namespace {

// This fixed text replaces the system's message for every file that cannot be deleted, so the user
// never sees the raw filesystem error.
constexpr const char* DELETE_REFUSED =
    "Loomtide could not delete some of its files, perhaps because another program is using them. "
    "Files deleted before the problem stay deleted. Your spreadsheets were not touched.";

/// Runs a privacy operation; a file that the system refuses to delete becomes a message the user
/// can act on.
template <typename Operation>
auto deleting(Operation&& operation) {
    // The auto return type takes the operation's result type: an int count passes through, and a
    // void operation also works, because returning a void expression is allowed.
    try {
        return operation();
    } catch (const std::filesystem::filesystem_error&) {
        // Only filesystem_error is translated. Any other exception reaches guarded unchanged and
        // is shown there as the generic message.
        throw LoomtideError(DELETE_REFUSED);
    }
}

}  // namespace

void MainWindow::open_privacy() {
    guarded("open_privacy_unexpected", QStringLiteral("Privacy"), [this] {
        // The dialog lives on the stack, so its four connections last only while the dialog
        // exists.
        PrivacyDialog dialog(this);
        connect(&dialog, &PrivacyDialog::clear_recent_requested, this, &MainWindow::privacy_clear_recent);
        connect(&dialog, &PrivacyDialog::delete_logs_requested, this, &MainWindow::privacy_delete_logs);
        connect(&dialog, &PrivacyDialog::delete_automations_requested, this, &MainWindow::privacy_delete_automations);
        connect(&dialog, &PrivacyDialog::reset_data_requested, this, &MainWindow::privacy_reset_data);
        // This call blocks until the dialog closes, and each button's handler runs meanwhile
        // inside its own guarded call.
        dialogs_->exec_dialog(dialog);
    });
}

void MainWindow::privacy_clear_recent() {
    guarded("privacy_clear_recent_unexpected", QStringLiteral("Unable to clear recent files"), [this] {
        QSettings settings;
        // The count chooses the message: 0 gives the "no history" text, and 3 gives "Cleared 3
        // legacy recent-file setting(s).".
        const int count = clear_recent_files(&settings);
        dialogs_->information(this, QStringLiteral("Recent files"),
                              count == 0 ? QStringLiteral("No recent-file history is stored by this version.")
                                         : QStringLiteral("Cleared %1 legacy recent-file setting(s).").arg(count));
    });
}

void MainWindow::privacy_delete_logs() {
    guarded("privacy_delete_logs_unexpected", QStringLiteral("Unable to delete logs"), [this] {
        const auto answer = dialogs_->question(
            this, QStringLiteral("Delete logs?"),
            QStringLiteral("Delete Loomtide's rotating local logs? File logging will resume the next time Loomtide "
                           "starts."));
        // Any answer but Yes returns before anything is deleted.
        if (answer != QMessageBox::Yes) {
            return;
        }
        // The logs folder is derived from the automation file's path, and the count of deleted
        // files is reported, for example 2 gives "Deleted 2 Loomtide log file(s).".
        const int count = deleting([&] { return delete_logs(target_folder(session_->store.path)); });
        dialogs_->information(
            this, QStringLiteral("Logs deleted"),
            QStringLiteral("Deleted %1 Loomtide log file(s). Your spreadsheets were not touched.").arg(count));
    });
}

void MainWindow::privacy_delete_automations() {
    guarded("privacy_delete_automations_unexpected", QStringLiteral("Unable to delete automations"), [this] {
        const auto answer = dialogs_->question(
            this, QStringLiteral("Delete saved automations?"),
            QStringLiteral("Delete every saved automation, including its name, column names and filter values?"));
        if (answer != QMessageBox::Yes) {
            return;
        }
        deleting([&] { delete_saved_automations(session_->store.path); });
        // The home list and the editor's choice follow the session and offer nothing any more.
        session_->set_workflows({});
        dialogs_->information(
            this, QStringLiteral("Automations deleted"),
            QStringLiteral("All saved automations were deleted. Your spreadsheets were not touched."));
    });
}

void MainWindow::privacy_reset_data() {
    guarded("privacy_reset_data_unexpected", QStringLiteral("Unable to reset Loomtide data"), [this] {
        const auto answer = dialogs_->question(
            this, QStringLiteral("Reset Loomtide data?"),
            QStringLiteral("Reset Loomtide's saved automations, settings and logs?\n\n"
                           "Source spreadsheets and exported results outside Loomtide's internal folder will never "
                           "be deleted."));
        if (answer != QMessageBox::Yes) {
            return;
        }
        // This reference into the session's store is used twice: to derive the data folder and as
        // the automation file to delete.
        const std::filesystem::path& automations = session_->store.path;
        deleting([&] {
            // The settings object exists only for the length of the reset call.
            QSettings settings;
            return reset_loomtide_data(target_folder(automations), automations, &settings);
        });
        session_->set_workflows({});
        // Unlike deleting automations alone, a reset also forgets the opened spreadsheet and its
        // result, and returns the window to the home page.
        _clear_loaded_data();
        dialogs_->information(this, QStringLiteral("Loomtide reset"),
                              QStringLiteral("Internal Loomtide data was deleted. File logging is paused until the "
                                             "next launch. Your spreadsheets were not touched."));
    });
}

}  // namespace loomtide::ui
