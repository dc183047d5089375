// The privacy dialog on the real window: where it opens, its four controls with their questions
// and reports, and what the window looks like after each, also at the next start.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include "core/logging_setup.h"
#include "storage/workflow_store.h"
#include "ui/dialogs/privacy_dialog.h"
#include "ui/paths.h"
#include "window_harness.h"

using loomtide::testing::ScriptedWindow;
using namespace loomtide;
using namespace loomtide::testing;

namespace {

// The stored automations under the data folder, read through WorkflowStore and turned into a
// folder to make saving fail.
std::filesystem::path automation_file() {
    return data_directory() / "workflows.json";
}

// Creates missing parent folders first; if the open fails, QVERIFY records the failure and returns
// from this helper without writing.
void write_bytes(const std::filesystem::path& path, const QByteArray& bytes) {
    std::filesystem::create_directories(path.parent_path());
    QFile file(ui::to_qstring(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The starter automation under another name, so the two saved in init differ only by name.
Workflow named(const std::string& name) {
    Workflow workflow = starter_workflow();
    workflow.name = name;
    return workflow;
}

/// The kind, title and text of every report and warning, in order.
QStringList reports(const ui::ScriptedDialogService& dialogs) {
    // Questions are left out, so the list holds only outcomes, each written as "kind: title /
    // text".
    QStringList found;
    for (const ui::DialogCall& call : dialogs.calls) {
        if (call.kind == QStringLiteral("information") || call.kind == QStringLiteral("warning")) {
            found << call.kind + QStringLiteral(": ") + call.title + QStringLiteral(" / ") + call.text;
        }
    }
    return found;
}

}  // namespace

// Drives the privacy controls on real windows with a scripted dialog service, then checks the
// reports, the window, the files and the settings that result.
class PrivacyDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { loomtide::testing::isolate_user_folders(root_); }

    // Every case starts with two saved automations, a log file and the welcome seen.
    void init() {
        // The log file is detached first so the data folder, which holds it, can be removed.
        detach_log_file();
        std::filesystem::remove_all(data_directory());
        QSettings settings;
        settings.clear();
        // The welcome is marked as seen so that no welcome dialog opens and takes a dialog script
        // meant for the privacy dialog.
        settings.setValue(QStringLiteral("welcome_0_2_shown"), true);
        settings.sync();
        WorkflowStore(automation_file()).save_all({named("Monday"), named("Friday")});
        // Logging is attached again and one line written, so every case begins with a log file
        // present.
        configure_logging_in(data_directory());
        log_info("Test start");
    }

    // Detaching here lets the next init delete the data folder.
    void cleanup() { detach_log_file(); }

    void the_header_button_and_both_menu_entries_open_the_dialog() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        QStringList seen;
        // The one queued script records the dialog's labels, and every button with an object name,
        // then closes it as rejected.
        scripted.dialogs->dialog_scripts.push_back([&](QDialog& dialog) {
            for (QWidget* widget : dialog.findChildren<QWidget*>()) {
                if (auto* label = qobject_cast<QLabel*>(widget)) {
                    seen << label->objectName() + QLatin1Char(':') + label->text();
                } else if (auto* button = qobject_cast<QPushButton*>(widget);
                           button && !button->objectName().isEmpty()) {
                    seen << button->objectName() + QLatin1Char(':') + button->text();
                }
            }
            return static_cast<int>(QDialog::Rejected);
        });
        // Only the header button labelled Privacy is clicked; other header buttons share its
        // object name.
        for (QPushButton* button : window.findChildren<QPushButton*>(QStringLiteral("headerButton"))) {
            if (button->text() == QStringLiteral("Privacy")) {
                button->click();
            }
        }
        // Every entry labelled Privacy in every menu is triggered, which with the header button
        // makes three openings.
        for (QAction* menu : window.menuBar()->actions()) {
            for (QAction* entry : menu->menu()->actions()) {
                if (entry->text() == QStringLiteral("Privacy")) {
                    entry->trigger();
                }
            }
        }
        const auto opened = scripted.dialogs->calls_of(QStringLiteral("dialog"));
        QCOMPARE(opened.size(), std::size_t{3});
        for (const ui::DialogCall& call : opened) {
            QCOMPARE(call.title, QStringLiteral("Privacy"));
        }
        // Eight entries are one dialog's widgets: three labels, four named buttons and the closing
        // note, so only the first of the three openings ran the script.
        QCOMPARE(seen.size(), 8);
        QCOMPARE(seen.mid(0, 2), (QStringList{QStringLiteral("eyebrow:PRIVACY & LOCAL DATA"),
                                              QStringLiteral("dialogTitle:Your spreadsheet contents stay on your "
                                                             "computer.")}));
        QVERIFY(
            seen.at(2).startsWith(QStringLiteral("welcomeText:Loomtide processes Excel and CSV files locally. "
                                                 "Spreadsheet contents are not uploaded to Loomtide servers.\n\n"
                                                 "Stored in your Windows profile:")));
        QCOMPARE(seen.mid(3),
                 (QStringList{QStringLiteral("softButton:Clear recent files"), QStringLiteral("softButton:Delete logs"),
                              QStringLiteral("softButton:Delete saved automations"),
                              QStringLiteral("dangerQuiet:Reset Loomtide data"),
                              QStringLiteral("muted:These controls never delete source spreadsheets or "
                                             "results you exported outside Loomtide's internal "
                                             "storage.")}));
    }

    // No answers are queued, so each of the three questions takes the scripted service's default,
    // and afterwards the log, both automations and the welcome setting are all still there.
    void answering_no_changes_nothing() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        window.privacy_delete_logs();
        window.privacy_delete_automations();
        window.privacy_reset_data();
        QStringList asked;
        for (const ui::DialogCall& call : scripted.dialogs->calls_of(QStringLiteral("question"))) {
            asked << call.title + QStringLiteral(" / ") + call.text;
        }
        QCOMPARE(asked,
                 (QStringList{QStringLiteral("Delete logs? / Delete Loomtide's rotating local logs? File logging will "
                                             "resume the next time Loomtide starts."),
                              QStringLiteral("Delete saved automations? / Delete every saved automation, including "
                                             "its name, column names and filter values?"),
                              QStringLiteral("Reset Loomtide data? / Reset Loomtide's saved automations, settings and "
                                             "logs?\n\nSource spreadsheets and exported results outside Loomtide's "
                                             "internal folder will never be deleted.")}));
        QVERIFY(reports(*scripted.dialogs).isEmpty());
        QVERIFY(attached_log_file().has_value());
        QVERIFY(std::filesystem::exists(data_directory() / "logs" / "loomtide.log"));
        QCOMPARE(WorkflowStore(automation_file()).load().size(), std::size_t{2});
        QCOMPARE(automation_list(window).automation_list->count(), 2);
        QVERIFY(QSettings().value(QStringLiteral("welcome_0_2_shown")).toBool());
    }

    // The first press finds no stored history; after two older keys are written, the second press
    // counts both, and neither press asks a question first.
    void clear_recent_files_counts_the_legacy_keys() {
        ScriptedWindow scripted;
        scripted.window->privacy_clear_recent();
        QSettings settings;
        settings.setValue(QStringLiteral("recent_files"), QStringList{QStringLiteral("a.csv")});
        settings.setValue(QStringLiteral("recentFiles"), QStringList{QStringLiteral("b.csv")});
        settings.sync();
        scripted.window->privacy_clear_recent();
        QCOMPARE(reports(*scripted.dialogs),
                 (QStringList{QStringLiteral("information: Recent files / No recent-file history is stored by this "
                                             "version."),
                              QStringLiteral("information: Recent files / Cleared 2 legacy recent-file setting(s).")}));
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("question")).empty());
    }

    // An older rotated log is added beside the current one, so the first deletion counts two files
    // and the second finds none.
    void deleting_logs_twice_counts_then_finds_none() {
        write_bytes(data_directory() / "logs" / "loomtide.log.1", "older\n");
        ScriptedWindow scripted;
        // Pressed in the dialog, which stays open.
        scripted.dialogs->dialog_scripts.push_back([&](QDialog& dialog) {
            auto& privacy = dynamic_cast<ui::PrivacyDialog&>(dialog);
            scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
            privacy.delete_logs_button->click();
            scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
            privacy.delete_logs_button->click();
            return static_cast<int>(QDialog::Rejected);
        });
        scripted.window->open_privacy();
        QCOMPARE(reports(*scripted.dialogs),
                 (QStringList{QStringLiteral("information: Logs deleted / Deleted 2 Loomtide log file(s). Your "
                                             "spreadsheets were not touched."),
                              QStringLiteral("information: Logs deleted / Deleted 0 Loomtide log file(s). Your "
                                             "spreadsheets were not touched.")}));
        // The logs folder itself is removed and logging is detached, while both automations stay
        // stored.
        QVERIFY(!std::filesystem::exists(data_directory() / "logs"));
        QVERIFY(!attached_log_file().has_value());
        QCOMPARE(WorkflowStore(automation_file()).load().size(), std::size_t{2});
    }

    // The copy kept of a damaged file is deleted together with the automations, and a restarted
    // window still shows an empty list rather than the starter automation.
    void deleting_automations_leaves_an_empty_list_that_lasts() {
        // A copy kept of a damaged file holds automations too.
        const auto damaged_copy = data_directory() / "workflows.json.damaged-20240101-120000";
        write_bytes(damaged_copy, "[{ damaged");
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // An unsaved step in the editor, to show that this deletion leaves the editor's steps
        // alone.
        window.session().actions.push_back(Action{"remove_empty_rows", SettingValue::object()});
        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
        window.privacy_delete_automations();

        QCOMPARE(reports(*scripted.dialogs),
                 QStringList{QStringLiteral("information: Automations deleted / All saved automations were deleted. "
                                            "Your spreadsheets were not touched.")});
        QVERIFY(window.session().workflows().empty());
        QCOMPARE(automation_list(window).automation_list->count(), 0);
        QVERIFY(!std::filesystem::exists(damaged_copy));
        // The editor's steps stay: only the reset clears them.
        QCOMPARE(window.session().actions.size(), std::size_t{1});

        ScriptedWindow restarted;
        QVERIFY(restarted.window->session().workflows().empty());
        QCOMPARE(automation_list(*restarted.window).automation_list->count(), 0);
    }

    // The automation file is replaced by a folder of the same name, so saving the empty list
    // fails; the warning is shown and both automations stay listed.
    void a_failed_deletion_is_reported_and_changes_nothing() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        std::filesystem::remove(automation_file());
        std::filesystem::create_directories(automation_file());
        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
        window.privacy_delete_automations();
        QCOMPARE(reports(*scripted.dialogs),
                 QStringList{QStringLiteral("warning: Unable to delete automations / Loomtide could not save "
                                            "workflows on this computer.")});
        QCOMPARE(window.session().workflows().size(), std::size_t{2});
        QCOMPARE(automation_list(window).automation_list->count(), 2);
    }

    // The reset is pressed from inside the dialog after a file, a table and a result have been
    // loaded, so that it has something to clear in the window.
    void the_reset_clears_the_window_and_brings_the_starter_and_welcome_back() {
        const auto damaged_copy = data_directory() / "workflows.json.damaged-20240101-120000";
        write_bytes(damaged_copy, "[{ damaged");
        {
            ScriptedWindow scripted;
            ui::MainWindow& window = *scripted.window;
            window.session().file_path = std::filesystem::path("/somewhere/Orders.csv");
            window.session().dataframe = Table(3);
            // A published result enables the result tabs, which the reset must disable again.
            window.workbench().publish_result(Table(2), {"Removed 1 empty row"});
            workspace_page(window).file_info->setText(QStringLiteral("Orders.csv"));
            window.pages->setCurrentIndex(1);
            scripted.dialogs->dialog_scripts.push_back([&](QDialog& dialog) {
                scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
                dynamic_cast<ui::PrivacyDialog&>(dialog).reset_button->click();
                return static_cast<int>(QDialog::Rejected);
            });
            window.open_privacy();

            QCOMPARE(reports(*scripted.dialogs),
                     QStringList{QStringLiteral("information: Loomtide reset / Internal Loomtide data was deleted. "
                                                "File logging is paused until the next launch. Your spreadsheets "
                                                "were not touched.")});
            QVERIFY(window.session().workflows().empty());
            QCOMPARE(automation_list(window).automation_list->count(), 0);
            QVERIFY(!window.session().file_path && !window.session().dataframe && !window.session().result());
            QCOMPARE(workspace_page(window).file_info->text(), QStringLiteral("No file loaded"));
            QCOMPARE(editor_page(window).file_bar->advanced_file->text(), QStringLiteral("No file loaded"));
            QVERIFY(!workspace_page(window).preview_tabs->isTabEnabled(1));
            QVERIFY(!editor_page(window).preview->advanced_tabs->isTabEnabled(1));
            QCOMPARE(window.pages->currentIndex(), 0);
            // Nothing of the program's own is left, so its folder is gone too.
            QVERIFY(!std::filesystem::exists(data_directory()));
            QVERIFY(!QSettings().contains(QStringLiteral("welcome_0_2_shown")));
        }

        ScriptedWindow restarted;
        // Lets the new window's queued start-up work run, including the welcome dialog counted
        // below.
        QCoreApplication::processEvents();
        // After a reset, a new start brings back the single starter automation and shows the
        // welcome again, because its setting was cleared.
        QCOMPARE(automation_list(*restarted.window).automation_list->count(), 1);
        QCOMPARE(automation_list(*restarted.window).automation_list->item(0)->text(),
                 QStringLiteral("Clean French Orders"));
        const auto welcomed = restarted.dialogs->calls_of(QStringLiteral("dialog"));
        QCOMPARE(welcomed.size(), std::size_t{1});
        QCOMPARE(welcomed.front().title, QStringLiteral("Welcome to Loomtide"));
    }

private:
    QTemporaryDir root_;
};

QTEST_MAIN(PrivacyDialogTest)
#include "privacy_dialog_test.moc"
