#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>
#include <QString>

#include "storage/workflow_store.h"
#include "ui/dialog_service.h"
#include "ui/frame/window_header.h"
#include "ui/resource_folder.h"
#include "ui/window_frame.h"

class QCloseEvent;
class QEvent;
class QDragEnterEvent;
class QDropEvent;
class QStackedWidget;

namespace loomtide::ui {

class AdvancedPage;
class AutomationFileWatch;
class GuidedTasks;
class HomePage;
class SavedAutomations;
class Session;
class Workbench;
class WorkspacePage;

/// Web address for feedback, set at build time; empty in this release.
#ifdef LOOMTIDE_FEEDBACK_URL
inline constexpr const char* FEEDBACK_URL = LOOMTIDE_FEEDBACK_URL;
#else
inline constexpr const char* FEEDBACK_URL = "";
#endif
/// The questionnaire shipped in the resource folder.
inline constexpr const char* FEEDBACK_FILE = "BETA_FEEDBACK.md";
inline constexpr const char* STATUS_START_TEXT =
    "Your spreadsheet contents stay on this computer and are not uploaded to Loomtide.";

/// The one window: the frame around the pages (header, menus, subtitle, page stack, status line),
/// the one warning box and the exception boundary. It owns the session, which holds every piece of
/// working state, the run service and the saved automations below the pages, and the pages, which
/// know the window only as their `WindowFrame` and are wired to each other here.
class MainWindow : public QMainWindow, public WindowFrame {
    Q_OBJECT

public:
    /// Without a store the automations live in the default automation file; `dialogs` answers
    /// every question and file dialog, and without one the real Qt dialogs are used.
    explicit MainWindow(std::optional<WorkflowStore> store = std::nullopt,
                        std::shared_ptr<DialogService> dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() noexcept override { return *session_; }
    DialogService& dialogs() noexcept override { return *dialogs_; }
    Workbench& workbench() noexcept override { return *workbench_; }
    SavedAutomations& automations() noexcept override { return *automations_; }
    QWidget* dialog_parent() noexcept override { return this; }

    /// The page stack; index 0 home, 1 workspace, 2 advanced editor.
    QStackedWidget* pages = nullptr;
    void show_page(Page page) override;
    void show_status(const QString& text, int timeout_ms) override;
    void error(const QString& title, const QString& message) override;
    bool guarded(const char* event, const QString& title, const std::function<void()>& action) override;

    /// Forgets every loaded table, result and path and returns every page to its empty look.
    void clear_loaded_data();
    /// The folder of the program's executable: a questionnaire handed over with the program lies
    /// there, and the resource folder is found from it.
    std::filesystem::path program_folder;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public slots:
    /// Shows the window in front of the others, as asked by a second start of the program.
    void come_to_front();
    void open_logs();
    void send_feedback();
    void open_privacy();
    /// The privacy dialog's four controls.
    void privacy_clear_recent();
    void privacy_delete_logs();
    void privacy_delete_automations();
    void privacy_reset_data();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Coming to the front reads the saved automations again when another process saved them.
    void changeEvent(QEvent* event) override;

private:
    void build();
    /// Loads the saved automations; a failure is reported and leaves an empty list.
    void load_automations();
    /// Shows the saved automations as the file now holds them, when another process replaced it.
    void follow_automation_file();

    std::shared_ptr<DialogService> dialogs_;
    Session* session_ = nullptr;
    std::unique_ptr<SavedAutomations> automations_;
    AutomationFileWatch* file_watch_ = nullptr;
    Workbench* workbench_ = nullptr;
    HomePage* home_ = nullptr;
    WorkspacePage* workspace_ = nullptr;
    AdvancedPage* advanced_ = nullptr;
    GuidedTasks* guided_ = nullptr;
};

}  // namespace loomtide::ui
