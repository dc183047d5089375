/*
 * Builds the application window: a header, two menus and a stack of three pages, with the home
 * page's requests wired to the guided tasks and the advanced editor. The constructor picks a
 * dialog service and a workflow store, loads the saved automations and defers the first-launch
 * check until the event loop runs. User actions go through guarded, which turns any exception into
 * a warning box: the program's own error kind shows its message, while any other kind is logged
 * and replaced by a generic text. A dropped CSV or XLSX file opens through the workbench. Closing
 * asks about unsaved session changes, then forgets all loaded data.
 */
#include "ui/main_window.h"

#include <exception>
#include <system_error>

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/logging_setup.h"
#include "ui/advanced_page.h"
#include "ui/guided_tasks.h"
#include "ui/home_page.h"
#include "ui/page_texts.h"
#include "ui/paths.h"
#include "ui/saved_automations.h"
#include "ui/session.h"
#include "ui/window_icon.h"
#include "ui/workbench.h"
#include "ui/workspace_page.h"

namespace loomtide::ui {

namespace {

/// The local file of the first URL a drag carries, when it is a spreadsheet; further URLs are ignored.
std::optional<QString> dropped_spreadsheet(const QMimeData* mime) {
    // A null MIME object, a drag with no URLs and an empty URL list all give no path, so
    // dragEnterEvent refuses the drag.
    if (mime == nullptr || !mime->hasUrls() || mime->urls().isEmpty()) {
        return std::nullopt;
    }
    // A URL that is not a local file gives an empty string here, and an empty string ends in
    // neither suffix, so such a drop is refused.
    const QString path = mime->urls().first().toLocalFile();
    // Only the name is tested, without regard to case: "Report.XLSX" passes, "notes.txt" does not,
    // and the file's contents are not looked at.
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ||
        path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        return path;
    }
    return std::nullopt;
}

}  // namespace

// A null dialogs pointer falls back to the real Qt dialogs, and a missing store to a default
// WorkflowStore. The session is parented to the window, so Qt deletes it with the window, and
// automations_ keeps a reference to that session.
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
    // Without this flag Qt never calls dragEnterEvent or dropEvent for this window.
    setAcceptDrops(true);
    // _build creates home_, which the deferred first-launch call below needs, and a load failure
    // reports through error, which needs only dialogs_.
    _build();
    _load_automations();
    // The first-launch check runs once the event loop runs and the window is on screen.
    QTimer::singleShot(0, home_, &HomePage::_first_launch);
}

// The destructor is defined here, where saved_automations.h is included, so the unique_ptr can
// destroy a complete SavedAutomations.
MainWindow::~MainWindow() = default;

// Only LoomtideError becomes a warning here, and any other exception leaves the constructor. In
// both cases load has already set the session's list to empty before rethrowing.
void MainWindow::_load_automations() {
    try {
        automations_->load();
    } catch (const LoomtideError& failure) {
        // The program goes on with an empty list; the store has kept a copy of the damaged file.
        error(QStringLiteral("Unable to load automations"), QString::fromStdString(failure.what()));
    }
}

void MainWindow::_build() {
    auto* root = new QWidget(this);
    root->setObjectName(QStringLiteral("appRoot"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(30, 22, 30, 24);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    auto* logo = new QLabel(QStringLiteral("L"), root);
    logo->setObjectName(QStringLiteral("logoMark"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setFixedSize(36, 36);
    header->addWidget(logo);
    auto* brand = new QLabel(QStringLiteral("Loomtide"), root);
    brand->setObjectName(QStringLiteral("title"));
    header->addWidget(brand);
    auto* badge = new QLabel(QString::fromUtf8(BADGE_TEXT), root);
    badge->setObjectName(QStringLiteral("badge"));
    header->addWidget(badge);
    header->addStretch();
    // Each of the three header buttons shares one object name, so one style rule covers all of
    // them, and each button's click calls a window slot that takes no arguments.
    const auto header_button = [&](const QString& text, void (MainWindow::*slot)()) {
        auto* button = new QPushButton(text, root);
        button->setObjectName(QStringLiteral("headerButton"));
        connect(button, &QPushButton::clicked, this, slot);
        header->addWidget(button);
    };
    header_button(QStringLiteral("Share feedback"), &MainWindow::send_feedback);
    header_button(QStringLiteral("Privacy"), &MainWindow::open_privacy);
    header_button(QStringLiteral("Help and logs"), &MainWindow::open_logs);
    layout->addLayout(header);

    // Privacy is reachable from both menus and the header, and every menu entry reuses the slot of
    // a header button.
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
    // The stack indices follow the order of the addWidget calls below (home 0, workspace 1,
    // advanced 2). show_page casts Page straight to an index, so the enumerators must keep this
    // order.
    pages = new QStackedWidget(root);
    home_ = new HomePage(*this, pages);
    workspace_ = new WorkspacePage(*this, pages);
    advanced_ = new AdvancedPage(*this, pages);
    pages->addWidget(home_);
    pages->addWidget(workspace_);
    pages->addWidget(advanced_);
    // A stretch factor of 1 gives the pages all the spare height, while the header and the
    // subtitle keep their natural size.
    layout->addWidget(pages, 1);
    // The pages never call each other: what one asks of another room is wired here.
    connect(home_, &HomePage::task_chosen, guided_,
            [this](const QString& kind) { guided_->launch_template(kind.toStdString()); });
    // These three signals connect straight to their slots because the signatures match, whereas
    // task_chosen needs the lambda above to turn its QString into a std::string.
    connect(home_, &HomePage::guided_automation_chosen, guided_, &GuidedTasks::run_special);
    connect(home_, &HomePage::custom_automation_requested, advanced_, &AdvancedPage::create_custom);
    connect(home_, &HomePage::editor_requested, advanced_, &AdvancedPage::open_advanced);

    setCentralWidget(root);
    // Shown with no timeout, so this message stays until another one replaces it.
    statusBar()->showMessage(QString::fromUtf8(STATUS_START_TEXT));
}

void MainWindow::show_page(Page page) {
    pages->setCurrentIndex(static_cast<int>(page));
}

// A timeout of 0 keeps the message until the next one, as in Qt's showMessage.
void MainWindow::show_status(const QString& text, int timeout_ms) {
    statusBar()->showMessage(text, timeout_ms);
}

// Every failure report goes through dialogs_, so a replacement DialogService receives it in place
// of a real warning box.
void MainWindow::error(const QString& title, const QString& message) {
    dialogs_->warning(this, title, message);
}

// Returns true only when action finishes without throwing. For example, dropEvent switches to the
// workspace only on true. LoomtideError is caught first so that its text reaches the user
// unchanged, and only the other kinds are logged.
bool MainWindow::guarded(const char* event, const QString& title, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const LoomtideError& failure) {
        error(title, QString::fromStdString(failure.what()));
    } catch (const std::exception& failure) {
        // The user sees the generic text from page_texts and never what() of an unexpected
        // exception.
        log_sanitized_exception(event, failure);
        error(QString::fromUtf8(UNEXPECTED_TITLE), QString::fromUtf8(UNEXPECTED_TEXT));
    } catch (...) {
        // A thrown value that is not a std::exception has no what(), so the catch-all passes the
        // exception itself through current_exception.
        log_sanitized_exception(event, std::current_exception());
        error(QString::fromUtf8(UNEXPECTED_TITLE), QString::fromUtf8(UNEXPECTED_TEXT));
    }
    return false;
}

void MainWindow::open_logs() {
    guarded("open_logs_unexpected", QStringLiteral("Help and logs"), [this] {
        const std::filesystem::path folder = data_directory() / "logs";
        // The error_code form never throws: an existing folder is not an error, and if the folder
        // cannot be made, the call still goes on to open it.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        dialogs_->open_url(QUrl::fromLocalFile(to_qstring(folder)));
    });
}

void MainWindow::send_feedback() {
    guarded("send_feedback_unexpected", QStringLiteral("Feedback"), [this] {
        // The order of preference is the build-time web address, then the questionnaire file in
        // the resource folder, then a warning when neither is available.
        const QString address = QString::fromUtf8(FEEDBACK_URL);
        if (!address.isEmpty()) {
            dialogs_->open_url(QUrl(address));
            return;
        }
        const std::filesystem::path questionnaire = resource_path({FEEDBACK_FILE});
        std::error_code ignored;
        // The error_code form gives false instead of throwing when the file cannot be examined, so
        // the call falls through to the warning.
        if (std::filesystem::is_regular_file(questionnaire, ignored)) {
            dialogs_->open_url(QUrl::fromLocalFile(to_qstring(questionnaire)));
            return;
        }
        error(QStringLiteral("Feedback"),
              QStringLiteral("Please share your feedback with the person who gave you Loomtide."));
    });
}

void MainWindow::_clear_loaded_data() {
    // The result, its previews, both Result tabs and the four result buttons go the same way as
    // when another file is opened.
    session_->clear_all();
    // Both working pages are reset, because each one shows its own previews of the same session
    // data.
    workspace_->show_empty();
    advanced_->show_empty();
    show_page(Page::home);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is accepted only when dropped_spreadsheet finds a path, so the cursor shows that
    // other drops are refused.
    if (dropped_spreadsheet(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    // The path is taken again from the drop's own MIME data and not carried over from
    // dragEnterEvent.
    const std::optional<QString> path = dropped_spreadsheet(event->mimeData());
    if (!path) {
        event->ignore();
        return;
    }
    // A workbook opens at its first sheet without asking, so the file line shows no sheet. The
    // advanced editor keeps its steps.
    const bool opened = guarded("open_file_unexpected", QStringLiteral("Unable to open this file"),
                                [&] { workbench_->open_file(to_path(*path)); });
    // If opening fails, guarded has already shown the warning and the current page stays as it
    // was.
    if (opened) {
        show_page(Page::workspace);
    }
    // The drop is accepted whether or not the file opened, since any failure has already been
    // reported.
    event->acceptProposedAction();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (session_->dirty()) {
        const auto answer = dialogs_->question(this, QStringLiteral("Unsaved changes"),
                                               QStringLiteral("Close Loomtide and lose unsaved changes?"));
        // Any answer other than Yes keeps the window open and the data as it was.
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // Loaded data is forgotten before the close is accepted, and only after the user has agreed to
    // lose any changes.
    _clear_loaded_data();
    event->accept();
}

}  // namespace loomtide::ui
