/*
 * Builds and runs the program's single window and acts as its exception boundary. The constructor
 * creates the dialog service, the session and the saved automations first, then the workbench, the
 * frame and pages, the first load of automations and the file watch. Every user action runs inside
 * guarded, which turns a LoomtideError into a warning with its own text and any other exception
 * into a logged, generic warning. The saved-automation file is read again when the watch reports a
 * change, when the window becomes active and when a second start brings it forward. The privacy
 * handlers delete through the privacy functions and then empty the session's workflows; reset and
 * close also clear the loaded data.
 */
#include "ui/frame/main_window.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/logging_setup.h"
#include "file_io/atomic_write.h"
#include "privacy/privacy.h"
#include "ui/automation_file_watch.h"
#include "ui/dialogs/privacy_dialog.h"
#include "ui/editor/advanced_page.h"
#include "ui/frame/window_header.h"
#include "ui/frame/window_icon.h"
#include "ui/guided/guided_tasks.h"
#include "ui/home/home_page.h"
#include "ui/page_texts.h"
#include "ui/paths.h"
#include "ui/qt_dialog_service.h"
#include "ui/saved_automations.h"
#include "ui/session.h"
#include "ui/workbench.h"
#include "ui/workspace/workspace_page.h"

namespace loomtide::ui {

namespace {

/// The local file of the first URL a drag carries, when it is a spreadsheet; further URLs are ignored.
std::optional<QString> dropped_spreadsheet(const QMimeData* mime) {
    // A drag with no MIME data, no URLs or an empty URL list is refused before first() is called,
    // because first() needs a non-empty list.
    if (mime == nullptr || !mime->hasUrls() || mime->urls().isEmpty()) {
        return std::nullopt;
    }
    // toLocalFile gives an empty string for a URL that is not a local file, and that fails both
    // suffix checks. The match ignores case, so a path ending in Sales.XLSX is accepted.
    const QString path = mime->urls().first().toLocalFile();
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ||
        path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        return path;
    }
    return std::nullopt;
}

constexpr const char* DELETE_REFUSED =
    "Loomtide could not delete some of its files, perhaps because another program is using them. "
    "Files deleted before the problem stay deleted. Your spreadsheets were not touched.";

/// Runs a privacy operation; a file that the system refuses to delete becomes a message the user
/// can act on.
template <typename Operation>
auto deleting(Operation&& operation) {
    // The operation's result is returned unchanged, so one wrapper serves both the count-returning
    // and the void privacy operations. Only filesystem_error is translated; any other exception
    // passes on to the caller's guarded.
    try {
        return operation();
    } catch (const std::filesystem::filesystem_error&) {
        // The path and system message of the refusal are dropped. Because guarded catches
        // LoomtideError, the user sees this fixed text under the handler's own title instead of
        // the generic unexpected-error box.
        throw LoomtideError(DELETE_REFUSED);
    }
}

}  // namespace

// A null dialogs pointer becomes the real Qt dialog service, and a missing store a
// default-constructed one. The session is parented to the window, so Qt deletes it. The
// declaration order dialogs_, session_, automations_ guarantees the session exists before
// automations_ is built on it.
MainWindow::MainWindow(std::optional<WorkflowStore> store, std::shared_ptr<DialogService> dialogs, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs ? std::move(dialogs) : std::make_shared<QtDialogService>()),
      session_(new Session(store ? std::move(*store) : WorkflowStore(), this)),
      automations_(std::make_unique<SavedAutomations>(*session_)) {
    workbench_ = new Workbench(*this, this);
    setWindowTitle(QString::fromUtf8(DISPLAY_VERSION));
    setWindowIcon(window_icon());
    setMinimumSize(900, 650);
    resize(1120, 790);
    setAcceptDrops(true);
    // This is set before build and before any handler runs, because send_feedback looks for the
    // questionnaire starting from it.
    program_folder = to_path(QCoreApplication::applicationDirPath());
    build();
    load_automations();
    // The watch is created only after the first load and follows the store's path. Each
    // follow_automation_file call arms it again.
    file_watch_ = new AutomationFileWatch(session_->store.path, this);
    connect(file_watch_, &AutomationFileWatch::folder_changed, this, &MainWindow::follow_automation_file);
    // The first save may make the data folder.
    connect(session_, &Session::workflows_changed, file_watch_, &AutomationFileWatch::arm);
    // The first-launch check runs once the event loop runs and the window is on screen.
    QTimer::singleShot(0, home_, &HomePage::first_launch);
}

// This destructor is defined here, where SavedAutomations is complete, so the unique_ptr can
// delete it. Members are destroyed before the QObject base deletes its children, so automations_
// is gone before the session it was built on.
MainWindow::~MainWindow() = default;

void MainWindow::load_automations() {
    try {
        automations_->load();
    } catch (const LoomtideError& failure) {
        // The program goes on with an empty list; the store has kept a copy of the damaged file.
        error(QStringLiteral("Unable to load automations"), QString::fromStdString(failure.what()));
    }
}

void MainWindow::follow_automation_file() {
    // Arming comes first and happens on every call, including the activation and come-to-front
    // calls that no watch signal caused. A failure in either step is shown under the load title,
    // and the window goes on.
    guarded("reload_automations_unexpected", QStringLiteral("Unable to load automations"), [this] {
        file_watch_->arm();
        automations_->read_again_if_replaced();
    });
}

void MainWindow::come_to_front() {
    log_info("Brought to the front for another start");
    // show() alone does not restore a minimized window, so showNormal runs first. raise and
    // activateWindow then bring the window above the others.
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
    // Coming to the front is also when the window shows what other windows saved.
    follow_automation_file();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The base handler runs first. ActivationChange arrives both when the window gains focus and
    // when it loses it, and isActiveWindow keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        follow_automation_file();
    }
}

void MainWindow::build() {
    auto* root = new QWidget(this);
    root->setObjectName(QStringLiteral("appRoot"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(30, 22, 30, 24);
    layout->setSpacing(12);

    auto* header = new WindowHeader(root);
    connect(header, &WindowHeader::feedback_requested, this, &MainWindow::send_feedback);
    connect(header, &WindowHeader::privacy_requested, this, &MainWindow::open_privacy);
    connect(header, &WindowHeader::logs_requested, this, &MainWindow::open_logs);
    layout->addWidget(header);

    QMenu* settings = menuBar()->addMenu(QStringLiteral("Settings"));
    settings->addAction(QStringLiteral("Privacy"), this, &MainWindow::open_privacy);
    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("Privacy"), this, &MainWindow::open_privacy);
    help->addAction(QStringLiteral("Open logs folder"), this, &MainWindow::open_logs);
    help->addAction(QStringLiteral("Share feedback"), this, &MainWindow::send_feedback);

    auto* subtitle =
        new QLabel(QStringLiteral("Turn the spreadsheet steps you repeat into a one-click routine."), root);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    layout->addWidget(subtitle);

    guided_ = new GuidedTasks(*this, this);
    pages = new QStackedWidget(root);
    home_ = new HomePage(*this, pages);
    workspace_ = new WorkspacePage(*this, pages);
    advanced_ = new AdvancedPage(*this, pages);
    pages->addWidget(home_);
    pages->addWidget(workspace_);
    pages->addWidget(advanced_);
    layout->addWidget(pages, 1);
    // The pages never call each other: what one asks of another room is wired here.
    connect(home_, &HomePage::task_chosen, guided_,
            [this](const QString& kind) { guided_->launch_template(kind.toStdString()); });
    connect(home_, &HomePage::guided_automation_chosen, guided_, &GuidedTasks::run_special);
    connect(home_, &HomePage::custom_automation_requested, advanced_, &AdvancedPage::create_custom);
    connect(home_, &HomePage::editor_requested, advanced_, &AdvancedPage::open_advanced);

    setCentralWidget(root);
    statusBar()->showMessage(QString::fromUtf8(STATUS_START_TEXT));
}

void MainWindow::show_page(Page page) {
    // The cast relies on Page's values matching the order in which build added the pages: home 0,
    // workspace 1, advanced 2.
    pages->setCurrentIndex(static_cast<int>(page));
}

void MainWindow::show_status(const QString& text, int timeout_ms) {
    statusBar()->showMessage(text, timeout_ms);
}

void MainWindow::error(const QString& title, const QString& message) {
    dialogs_->warning(this, title, message);
}

// Returns true only when the action finished without throwing. A LoomtideError's message is shown
// under the caller's title. Any other exception is logged in sanitized form under the event name,
// and the user sees only the generic unexpected-error text.
bool MainWindow::guarded(const char* event, const QString& title, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const LoomtideError& failure) {
        error(title, QString::fromStdString(failure.what()));
    } catch (const std::exception& failure) {
        log_sanitized_exception(event, failure);
        error(QString::fromUtf8(UNEXPECTED_TITLE), QString::fromUtf8(UNEXPECTED_TEXT));
    } catch (...) {
        log_sanitized_exception(event, std::current_exception());
        error(QString::fromUtf8(UNEXPECTED_TITLE), QString::fromUtf8(UNEXPECTED_TEXT));
    }
    return false;
}

void MainWindow::open_logs() {
    guarded("open_logs_unexpected", QStringLiteral("Help and logs"), [this] {
        const std::filesystem::path folder = data_directory() / "logs";
        // A failure to create the folder is ignored; the folder is still handed to open_url.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        dialogs_->open_url(QUrl::fromLocalFile(to_qstring(folder)));
    });
}

void MainWindow::send_feedback() {
    guarded("send_feedback_unexpected", QStringLiteral("Feedback"), [this] {
        // The address is empty unless LOOMTIDE_FEEDBACK_URL was defined at build time, and then
        // the local questionnaire is tried next.
        const QString address = QString::fromUtf8(FEEDBACK_URL);
        if (!address.isEmpty()) {
            dialogs_->open_url(QUrl(address));
            return;
        }
        // Beside the executable is where a copy handed over with the program is put; an installed
        // program keeps its own in the resource folder.
        if (const std::optional<std::filesystem::path> questionnaire =
                file_beside_or_in_resources(program_folder, FEEDBACK_FILE)) {
            dialogs_->open_url(QUrl::fromLocalFile(to_qstring(*questionnaire)));
            return;
        }
        error(QStringLiteral("Feedback"),
              QStringLiteral("Please share your feedback with the person who gave you Loomtide."));
    });
}

// The privacy dialog's handlers: each asks where it deletes, calls the privacy operation, brings
// the window's state in line and reports. A failure ends the handler where it happened: the
// window's state is left as it was and what was deleted before stays deleted.
void MainWindow::open_privacy() {
    guarded("open_privacy_unexpected", QStringLiteral("Privacy"), [this] {
        PrivacyDialog dialog(this);
        connect(&dialog, &PrivacyDialog::clear_recent_requested, this, &MainWindow::privacy_clear_recent);
        connect(&dialog, &PrivacyDialog::delete_logs_requested, this, &MainWindow::privacy_delete_logs);
        connect(&dialog, &PrivacyDialog::delete_automations_requested, this, &MainWindow::privacy_delete_automations);
        connect(&dialog, &PrivacyDialog::reset_data_requested, this, &MainWindow::privacy_reset_data);
        dialogs_->exec_dialog(dialog);
    });
}

void MainWindow::privacy_clear_recent() {
    guarded("privacy_clear_recent_unexpected", QStringLiteral("Unable to clear recent files"), [this] {
        QSettings settings;
        // A count of zero chooses the nothing-stored message; for example, a count of 2 reports
        // two cleared settings.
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
        // Any answer but Yes, closing the box included, leaves everything as it was.
        if (answer != QMessageBox::Yes) {
            return;
        }
        // The reported count is whatever delete_logs returns. A refused file stops the handler
        // here, before any message, through the DELETE_REFUSED error.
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
        // This and the following steps run only after the deletion succeeded. If deleting throws,
        // the store and the session keep their state and only the refusal message appears.
        session_->store.forget_pending_changes();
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
        // This is a reference into the store, captured by reference by the lambda. It is read
        // before set_workflows runs.
        const std::filesystem::path& automations = session_->store.path;
        deleting([&] {
            QSettings settings;
            return reset_loomtide_data(target_folder(automations), automations, &settings);
        });
        session_->store.forget_pending_changes();
        session_->set_workflows({});
        // Only reset goes on to drop the loaded data and return to the home page; deleting
        // automations leaves the open file and result in place.
        clear_loaded_data();
        dialogs_->information(this, QStringLiteral("Loomtide reset"),
                              QStringLiteral("Internal Loomtide data was deleted. File logging is paused until the "
                                             "next launch. Your spreadsheets were not touched."));
    });
}

void MainWindow::clear_loaded_data() {
    // The result, its previews, both Result tabs and the four result buttons go the same way as
    // when another file is opened.
    session_->clear_all();
    // Both pages are emptied here, so neither keeps showing a table the session no longer holds.
    workspace_->show_empty();
    advanced_->show_empty();
    show_page(Page::home);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // The drag has to be accepted on entry; otherwise no drop event reaches the window.
    if (dropped_spreadsheet(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const std::optional<QString> path = dropped_spreadsheet(event->mimeData());
    if (!path) {
        event->ignore();
        return;
    }
    // A workbook opens at its first sheet without asking, so the file line shows no sheet. The
    // advanced editor keeps its steps.
    const bool opened = guarded("open_file_unexpected", QStringLiteral("Unable to open this file"),
                                [&] { workbench_->open_file(to_path(*path)); });
    // If opening fails, the window stays on its current page. The drop is still accepted, so the
    // drag source sees it as handled.
    if (opened) {
        show_page(Page::workspace);
    }
    event->acceptProposedAction();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The question is asked only when the session reports unsaved changes. Any answer but Yes
    // ignores the close, and the window stays open.
    if (session_->dirty()) {
        const auto answer = dialogs_->question(this, QStringLiteral("Unsaved changes"),
                                               QStringLiteral("Close Loomtide and lose unsaved changes?"));
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // Loaded data is cleared on every accepted close, whether or not there were unsaved changes.
    clear_loaded_data();
    event->accept();
}

}  // namespace loomtide::ui
