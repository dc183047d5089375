// The home page on the real window: the task cards, the saved automations and every change to
// them, the first-launch welcome and the demo, driven headless with scripted dialog answers.
#include <cerrno>

#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QtTest>

#include "core/logging_setup.h"
#include "file_io/disk_calls.h"
#include "storage/workflow_change.h"
#include "storage/workflow_store.h"
#include "ui/dialogs/welcome_dialog.h"
#include "ui/frame/style.h"
#include "ui/paths.h"
#include "window_harness.h"

using loomtide::testing::ScriptedWindow;
using namespace loomtide;
using namespace loomtide::testing;

namespace {

// Builds a one-step automation with the given name and an empty settings object; cases use it to
// seed the automation file with several names before a window is made.
Workflow steps_automation(const std::string& name) {
    Workflow workflow;
    workflow.name = name;
    workflow.actions = {Action{"remove_empty_rows", SettingValue::object()}};
    return workflow;
}

// Several cases check that this file does not exist to prove an action wrote nothing to disk.
std::filesystem::path automation_file() {
    return data_directory() / "workflows.json";
}

// Keeps the workflows' order, so comparisons check positions as well as names.
std::vector<std::string> names_of(const std::vector<Workflow>& workflows) {
    std::vector<std::string> names;
    for (const Workflow& workflow : workflows) {
        names.push_back(workflow.name);
    }
    return names;
}

// Reads the visible automation list row by row; compared with the session's workflows and the
// stored file, it shows whether window, memory and disk agree.
QStringList list_texts(ui::MainWindow& window) {
    QStringList texts;
    QListWidget* list = automation_list(window).automation_list;
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}

/// A disk whose final rename fails, so that no automation file can be written.
class FailingRename : public DiskCalls {
public:
    // Every rename fails with errno set to EIO, whatever the paths or flag, so any write that ends
    // in a rename cannot finish.
    int rename(const char*, const char*, bool) override {
        errno = EIO;
        return -1;
    }
};

// Later button clicks and calls act on the row selected here.
void select_row(ui::MainWindow& window, int row) {
    automation_list(window).automation_list->setCurrentRow(row);
}

/// Renames the first automation while no automation file can be written, so the rename waits.
void rename_first_while_writes_fail(ScriptedWindow& scripted, const char* name) {
    // failing_disk is declared before the guard, so it outlives the guard that points at it. Once
    // this function returns, writes succeed again, which the next duplicate in
    // a_failed_write_keeps_the_change_waiting relies on.
    FailingRename failing_disk;
    select_row(*scripted.window, 0);
    // The answer is queued before the rename asks for a name.
    scripted.dialogs->text_answers.push_back(QString::fromUtf8(name));
    const ScopedDiskCalls failing(failing_disk);
    automation_list(*scripted.window).rename_selected();
}

}  // namespace

class HomePageTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once: every case in this object shares the isolated folders under root_.
    void initTestCase() { loomtide::testing::isolate_user_folders(root_); }

    // Every case starts without automations, settings or logs; the welcome has been seen unless
    // the case is about it.
    void init() {
        // Deleting the data directory removes any stored automation file, so each case starts with
        // only the built-in starter.
        std::filesystem::remove_all(data_directory());
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("welcome_0_2_shown"), true);
    }

    // Eight cards are laid out two per row: card i sits at column i % 2 and row i / 2, so "latest"
    // (i = 5) lands at row 2, column 1. The list's buttons are enabled with nothing selected, and
    // the starter is listed without any file or dialog.
    void cards_in_two_columns_and_the_starter_without_a_file() {
        ScriptedWindow scripted;
        ui::HomePage& home = home_page(*scripted.window);
        const QStringList expected_cards{
            QStringLiteral("clean mint Clean my data\nTidy empty rows, duplicates and messy text"),
            QStringLiteral("compare lavender Compare two exports\nSee what was added, removed or changed"),
            QStringLiteral("merge sky Add information\nBring useful columns in from another file"),
            QStringLiteral("monthly peach Prepare a monthly report\nClean, filter and organize your report"),
            QStringLiteral("split butter Split a file\nCreate a separate file or sheet for each group"),
            QStringLiteral("latest rose Keep the latest records\nKeep one up-to-date row per person or item"),
            QStringLiteral("sales sage Create a sales report\nCalculate totals and a simple summary"),
            QStringLiteral("combine periwinkle Combine several files\nBring matching monthly files together")};
        QCOMPARE(home.cards.size(), std::size_t{8});
        auto* grid = home.findChild<QGridLayout*>();
        QVERIFY(grid != nullptr);
        for (int i = 0; i < 8; ++i) {
            QPushButton* card = home.cards[static_cast<std::size_t>(i)];
            const char* keys[] = {"clean", "compare", "merge", "monthly", "split", "latest", "sales", "combine"};
            // Joins key, tone property and card text into one string, so a wrong tone or text
            // names the failing card.
            QCOMPARE(QStringLiteral("%1 %2 %3")
                         .arg(QString::fromLatin1(keys[i]), card->property("tone").toString(), card->text()),
                     expected_cards[i]);
            QCOMPARE(card->objectName(), QStringLiteral("template"));
            QCOMPARE(card->minimumHeight(), 70);
            int row = -1, column = -1, row_span = 0, column_span = 0;
            grid->getItemPosition(grid->indexOf(card), &row, &column, &row_span, &column_span);
            QCOMPARE(QPoint(column, row), QPoint(i % 2, i / 2));
        }
        QStringList buttons;
        const ui::AutomationList& automations = automation_list(*scripted.window);
        // All four buttons are checked for text, object name and being enabled.
        for (QPushButton* button :
             {automations.run_button, automations.rename_button, automations.copy_button, automations.delete_button}) {
            buttons << button->text() + QLatin1Char('/') + button->objectName();
            QVERIFY(button->isEnabled());
        }
        QCOMPARE(buttons,
                 (QStringList{QStringLiteral("Run on a file/primary"), QStringLiteral("Rename/softButton"),
                              QStringLiteral("Make a copy/softButton"), QStringLiteral("Delete/dangerQuiet")}));

        // "Clean French Orders" is listed even though no automation file exists yet.
        QCOMPARE(list_texts(*scripted.window), QStringList{QStringLiteral("Clean French Orders")});
        QVERIFY(!std::filesystem::exists(automation_file()));
        QVERIFY(scripted.dialogs->calls.empty());
    }

    // At the smallest allowed size the cards must keep their height of at least 70 and the page
    // must scroll rather than squeeze or overlap them.
    void at_the_smallest_window_the_cards_keep_their_height_and_the_page_scrolls() {
        ui::apply_style(*qApp);
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        window.resize(window.minimumSize());
        // Geometry is real only once the window is shown and exposed, so heights and positions are
        // read after the wait.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const std::vector<QPushButton*>& cards = home_page(window).cards;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            QVERIFY2(cards[i]->height() >= 70, qPrintable(cards[i]->text()));
            if (i >= 2) {
                // The card below another starts under it, never on top of it.
                QVERIFY(cards[i]->mapTo(&window, QPoint(0, 0)).y() >=
                        cards[i - 2]->mapTo(&window, QPoint(0, cards[i - 2]->height())).y());
            }
        }
        // ensureWidgetVisible scrolls until the delete button is in view; a non-empty visible
        // region proves the bottom of the page can be reached.
        auto* scroll = home_page(window).findChild<QScrollArea*>();
        QVERIFY(scroll != nullptr);
        scroll->ensureWidgetVisible(automation_list(window).delete_button);
        QVERIFY(!automation_list(window).delete_button->visibleRegion().isEmpty());
        // Clears the application-wide style sheet so later cases in this process do not run
        // styled.
        qApp->setStyleSheet(QString());
    }

    // A rename answer and a Yes are queued but never consumed: with no selection rename, copy and
    // delete record no call, while Run alone warns.
    void with_nothing_selected_only_run_speaks() {
        ScriptedWindow scripted;
        ui::AutomationList& home = automation_list(*scripted.window);
        scripted.dialogs->text_answers.push_back(QStringLiteral("Never asked"));
        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
        home.rename_button->click();
        home.copy_button->click();
        home.delete_button->click();
        QVERIFY(scripted.dialogs->calls.empty());

        home.run_button->click();
        QCOMPARE(scripted.dialogs->calls.size(), std::size_t{1});
        QCOMPARE(scripted.dialogs->calls.front().kind, QStringLiteral("warning"));
        QCOMPARE(scripted.dialogs->calls.front().title, QStringLiteral("Choose an automation"));
        QCOMPARE(scripted.dialogs->calls.front().text, QStringLiteral("Select an automation to run."));
        // One workflow and no file afterwards show that nothing changed in memory or on disk.
        QCOMPARE(scripted.window->session().workflows().size(), std::size_t{1});
        QVERIFY(!std::filesystem::exists(automation_file()));
    }

    // The prompt offers the current name as its default. An answer of only spaces trims to nothing
    // and changes nothing, not even the file; outer spaces are trimmed from a real name before it
    // is stored.
    void renaming_trims_and_spaces_only_change_nothing() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        select_row(window, 0);
        scripted.dialogs->text_answers.push_back(QStringLiteral("   "));
        automation_list(window).rename_selected();
        const auto asked = scripted.dialogs->calls_of(QStringLiteral("text_input"));
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().title, QStringLiteral("Rename automation"));
        QCOMPARE(asked.front().text, QStringLiteral("New name"));
        QCOMPARE(asked.front().items, QStringList{QStringLiteral("Clean French Orders")});
        QCOMPARE(window.session().workflows().front().name, std::string("Clean French Orders"));
        QVERIFY(!std::filesystem::exists(automation_file()));

        // "  Monday orders " is stored as "Monday orders" in both the list and the file.
        scripted.dialogs->text_answers.push_back(QStringLiteral("  Monday orders "));
        automation_list(window).rename_selected();
        QCOMPARE(list_texts(window), QStringList{QStringLiteral("Monday orders")});
        QCOMPARE(names_of(WorkflowStore(automation_file()).load()), std::vector<std::string>{"Monday orders"});
        // The renamed automation is no longer listed under the selected name, so nothing stays selected.
        QVERIFY(automation_list(window).automation_list->selectedItems().isEmpty());
    }

    // A copy takes its source name plus " copy", then " copy 2", " copy 3" and so on, the first
    // one no existing automation holds when case is ignored. "WEEKLY COPY" blocks "Weekly copy";
    // copying "Weekly copy" itself gives "Weekly copy copy".
    void copies_take_the_first_name_free_under_case_folding() {
        struct Case {
            std::vector<std::string> names;
            int copied_row;
            std::string expected;
        };
        const std::vector<Case> cases{
            {{"Weekly"}, 0, "Weekly copy"},
            {{"Weekly", "Weekly copy"}, 0, "Weekly copy 2"},
            {{"Weekly", "WEEKLY COPY"}, 0, "Weekly copy 2"},
            {{"Weekly", "weekly copy", "Weekly Copy 2"}, 0, "Weekly copy 3"},
            {{"Weekly", "Weekly copy"}, 1, "Weekly copy copy"},
        };
        for (const Case& example : cases) {
            // init runs once per test function, so it is called here to reset disk and settings
            // before each case.
            init();
            std::vector<Workflow> workflows;
            for (const std::string& name : example.names) {
                workflows.push_back(steps_automation(name));
            }
            // Seeds the stored file before the window reads it at construction.
            WorkflowStore(automation_file()).save_all(workflows);
            ScriptedWindow scripted;
            select_row(*scripted.window, example.copied_row);
            automation_list(*scripted.window).copy_button->click();
            std::vector<std::string> expected = example.names;
            expected.push_back(example.expected);
            QCOMPARE(names_of(scripted.window->session().workflows()), expected);
            QCOMPARE(names_of(WorkflowStore(automation_file()).load()), expected);
            // Copying asks nothing.
            QVERIFY(scripted.dialogs->calls.empty());
        }
    }

    // The copy is appended after its source with equal actions and the name "… copy".
    void a_copy_is_independent_of_its_source() {
        ScriptedWindow scripted;
        select_row(*scripted.window, 0);
        automation_list(*scripted.window).duplicate_selected();
        const std::vector<Workflow>& workflows = scripted.window->session().workflows();
        QCOMPARE(workflows.size(), std::size_t{2});
        QCOMPARE(workflows[1].name, std::string("Clean French Orders copy"));
        QCOMPARE(workflows[1].actions, workflows[0].actions);
        QCOMPARE(list_texts(*scripted.window),
                 (QStringList{QStringLiteral("Clean French Orders"), QStringLiteral("Clean French Orders copy")}));
    }

    // Three stored names; saving under a name that matches the middle one ignoring case and outer
    // spaces replaces it in place.
    void remembering_replaces_the_same_name_in_place() {
        WorkflowStore(automation_file())
            .save_all({steps_automation("Monday"), steps_automation("Weekly Report"), steps_automation("Friday")});
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // Without a pending automation nothing is asked.
        workspace_page(window).save_pending_automation();
        QVERIFY(scripted.dialogs->calls.empty());

        // The starter is taken as the pending workflow and given the name the save prompt offers
        // as its default.
        Workflow pending = starter_workflow();
        pending.name = "Clean my data";
        window.session().pending_workflow = pending;
        // " weekly report " matches "Weekly Report", so position 1 is replaced and takes the
        // trimmed name, while Monday and Friday keep their places.
        scripted.dialogs->text_answers.push_back(QStringLiteral(" weekly report "));
        workspace_page(window).save_pending_automation();

        const auto asked = scripted.dialogs->calls_of(QStringLiteral("text_input"));
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().title, QStringLiteral("Save automation"));
        QCOMPARE(asked.front().text, QStringLiteral("Automation name"));
        QCOMPARE(asked.front().items, QStringList{QStringLiteral("Clean my data")});
        const std::vector<std::string> expected{"Monday", "weekly report", "Friday"};
        QCOMPARE(names_of(window.session().workflows()), expected);
        QCOMPARE(window.session().workflows()[1].actions, pending.actions);
        const std::vector<Workflow> stored = WorkflowStore(automation_file()).load();
        QCOMPARE(names_of(stored), expected);
        // The stored replacement carries the pending starter's five actions, not the single step
        // it replaced.
        QCOMPARE(stored[1].actions.size(), std::size_t{5});
        QCOMPARE(list_texts(window),
                 (QStringList{QStringLiteral("Monday"), QStringLiteral("weekly report"), QStringLiteral("Friday")}));
        // The status message quotes the answer as typed, outer spaces included.
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Automation \u201c weekly report \u201d saved for next time."));

        // A new name is appended; an empty answer is a cancel.
        scripted.dialogs->text_answers.push_back(QStringLiteral("Saturday"));
        // Two answers for two saves: "Saturday" is new and appended at the end, and " " trims to
        // empty and is treated as a cancel.
        scripted.dialogs->text_answers.push_back(QStringLiteral(" "));
        workspace_page(window).save_pending_automation();
        workspace_page(window).save_pending_automation();
        QCOMPARE(names_of(window.session().workflows()),
                 (std::vector<std::string>{"Monday", "weekly report", "Friday", "Saturday"}));
    }

    // Friday sits in row 1. Answering No keeps both automations in the list and the file; Yes
    // removes Friday from both.
    void deleting_asks_first() {
        WorkflowStore(automation_file()).save_all({steps_automation("Monday"), steps_automation("Friday")});
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        select_row(window, 1);
        scripted.dialogs->question_answers.push_back(QMessageBox::No);
        automation_list(window).delete_button->click();
        const auto asked = scripted.dialogs->calls_of(QStringLiteral("question"));
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().title, QStringLiteral("Delete automation"));
        QCOMPARE(asked.front().text, QStringLiteral("Delete \u201cFriday\u201d?"));
        QCOMPARE(list_texts(window), (QStringList{QStringLiteral("Monday"), QStringLiteral("Friday")}));
        QCOMPARE(WorkflowStore(automation_file()).load().size(), std::size_t{2});

        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
        automation_list(window).delete_button->click();
        QCOMPARE(list_texts(window), QStringList{QStringLiteral("Monday")});
        QCOMPARE(names_of(WorkflowStore(automation_file()).load()), std::vector<std::string>{"Monday"});
    }

    void a_failed_write_keeps_the_change_waiting() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // Kept for the failing deletion further down, which installs it only inside its own block.
        FailingRename failing_disk;
        rename_first_while_writes_fail(scripted, "Renamed");
        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("Unable to save automation"));
        QCOMPARE(warnings.front().text, QStringLiteral("Loomtide could not save workflows on this computer."));
        // The window shows the list as last read; the rename waits in the store, and no status
        // message is shown.
        QCOMPARE(list_texts(window), QStringList{QStringLiteral("Clean French Orders")});
        // The rename was not written, but the store keeps it waiting.
        QVERIFY(window.session().store.has_pending_changes());
        // The status bar still shows its earlier message, which begins "Your spreadsheet
        // contents".
        QVERIFY(window.statusBar()->currentMessage().startsWith(QStringLiteral("Your spreadsheet contents")));

        // The next write that succeeds stores the waiting change before its own.
        select_row(window, 0);
        // The copy is made from the row as shown, still "Clean French Orders", and the waiting
        // rename is written first, so the file ends with Renamed followed by that copy.
        automation_list(window).duplicate_selected();
        const std::vector<std::string> both{"Renamed", "Clean French Orders copy"};
        QCOMPARE(names_of(WorkflowStore(automation_file()).load()), both);
        QCOMPARE(names_of(window.session().workflows()), both);
        QCOMPARE(list_texts(window),
                 (QStringList{QStringLiteral("Renamed"), QStringLiteral("Clean French Orders copy")}));

        // A failed deletion leaves every row standing for the automation at its position.
        select_row(window, 0);
        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
        {
            // The failing disk applies only inside this block, so the deletion's write fails while
            // later cases write normally.
            const ScopedDiskCalls failing(failing_disk);
            automation_list(window).delete_selected();
        }
        // One warning from the failed rename and one from this deletion.
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("warning")).size(), std::size_t{2});
        QCOMPARE(names_of(window.session().workflows()), both);
        QCOMPARE(list_texts(window),
                 (QStringList{QStringLiteral("Renamed"), QStringLiteral("Clean French Orders copy")}));
    }

    // Deleting every automation also drops a change still waiting from a failed write: a later
    // change must not bring the deleted automation back.
    void deleting_every_automation_drops_a_waiting_change() {
        // A rename that failed to write is left waiting in the store before every automation is
        // deleted.
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        rename_first_while_writes_fail(scripted, "Renamed");
        QVERIFY(window.session().store.has_pending_changes());

        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
        // The queued Yes answers the confirmation; the deletion must clear the waiting rename
        // along with the list.
        window.privacy_delete_automations();
        QVERIFY(!window.session().store.has_pending_changes());
        // This add forces a write; a waiting rename still held would be written along with it.
        window.session().store.apply(WorkflowChange::add(starter_workflow()));
        // Only the newly added starter remains, so the renamed automation did not come back.
        QCOMPARE(names_of(WorkflowStore(automation_file()).load()), std::vector<std::string>{"Clean French Orders"});
    }

    // "[{" is JSON cut off inside an array and an object, so loading fails. The window warns once
    // while being built and starts with an empty list, without the starter.
    void a_damaged_file_is_reported_and_the_list_starts_empty() {
        std::filesystem::create_directories(data_directory());
        QFile file(ui::to_qstring(automation_file()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[{");
        file.close();
        ScriptedWindow scripted;
        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("Unable to load automations"));
        QCOMPARE(warnings.front().text,
                 QStringLiteral("Saved workflows could not be loaded. The workflow file may be damaged."));
        QVERIFY(scripted.window->session().workflows().empty());
        QCOMPARE(automation_list(*scripted.window).automation_list->count(), 0);
    }

    // Orders.csv offers OrderID and Country, but the starter needs OrderDate. The file is still
    // opened and kept as current, yet the run stops on the home page with no result.
    void running_refuses_a_file_without_the_columns_and_stays_home() {
        const QString orders = QDir(root_.path()).filePath(QStringLiteral("Orders.csv"));
        QFile file(orders);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("OrderID,Country\n1,France\n");
        file.close();
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        select_row(window, 0);
        scripted.dialogs->open_file_answers.push_back(orders);
        automation_list(window).run_button->click();

        // Exactly one file chooser opens, titled for this week's file.
        const auto chosen = scripted.dialogs->calls_of(QStringLiteral("open_file_name"));
        QCOMPARE(chosen.size(), std::size_t{1});
        QCOMPARE(chosen.front().title, QStringLiteral("Choose this week's file"));
        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("This automation can't run"));
        QCOMPARE(warnings.front().text,
                 QStringLiteral("This workflow requires the column \"OrderDate\", but it was not found in this "
                                "file.\n\nAvailable columns:\nOrderID\nCountry"));
        // The file has columns to offer in its place: the warning carries "Match columns…".
        QCOMPARE(warnings.front().items, QStringList{QStringLiteral("Match columns\u2026")});
        QCOMPARE(window.pages->currentIndex(), 0);
        QCOMPARE(window.session().file_path, ui::to_path(orders));
        QVERIFY(window.session().dataframe.has_value());
        QVERIFY(!window.session().result());

        // Cancelling the file choice ends the run quietly.
        scripted.dialogs->clear_calls();
        select_row(window, 0);
        // No file answer is queued, so the chooser returns nothing and is the only call recorded.
        automation_list(window).run_button->click();
        QCOMPARE(scripted.dialogs->calls.size(), std::size_t{1});
    }

    // Emitting itemDoubleClicked on the first row starts the selected starter on the demo
    // workbook, and the window moves to the workspace with a result.
    void double_click_runs_the_starter_on_the_demo_workbook() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        select_row(window, 0);
        scripted.dialogs->open_file_answers.push_back(demo_workbook());
        QListWidget* list = automation_list(window).automation_list;
        emit list->itemDoubleClicked(list->item(0));
        QCOMPARE(window.pages->currentIndex(), 1);
        QVERIFY(window.session().result().has_value());
        // A workbook of one sheet asks for no sheet.
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("choose_item")).empty());
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
    }

    // With its setting removed, the welcome appears once the event loop runs, which is why
    // processEvents comes before the checks. Rejecting it (Escape) still marks it seen, so a
    // second window shows nothing.
    void the_welcome_shows_once_and_escape_still_counts() {
        QSettings().remove(QStringLiteral("welcome_0_2_shown"));
        QStringList seen;
        {
            ScriptedWindow scripted;
            // Records each label and button as objectName:text so wording and styling roles are
            // checked together.
            scripted.dialogs->dialog_scripts.push_back([&](QDialog& dialog) {
                for (QLabel* label : dialog.findChildren<QLabel*>()) {
                    seen << label->objectName() + QLatin1Char(':') + label->text();
                }
                for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                    seen << button->objectName() + QLatin1Char(':') + button->text();
                }
                return static_cast<int>(QDialog::Rejected);  // Escape
            });
            QCoreApplication::processEvents();
            const auto shown = scripted.dialogs->calls_of(QStringLiteral("dialog"));
            QCOMPARE(shown.size(), std::size_t{1});
            QCOMPARE(shown.front().title, QStringLiteral("Welcome to Loomtide"));
            QCOMPARE(scripted.dialogs->calls.size(), std::size_t{1});
            // Dismissing the welcome leaves the home page current.
            QCOMPARE(scripted.window->pages->currentIndex(), 0);
        }
        QCOMPARE(seen, (QStringList{
                           QStringLiteral("eyebrow:HELLO"),
                           QStringLiteral("dialogTitle:Let\u2019s make spreadsheet work lighter."),
                           QStringLiteral("welcomeText:Loomtide remembers the Excel steps you repeat, then runs them "
                                          "again when the next file arrives.\n\n1. Choose an Excel or CSV file\n2. "
                                          "Tell Loomtide what you normally do\n3. Save it and reuse it next time"),
                           QStringLiteral("primary:Show me with the demo file"),
                           QStringLiteral("softButton:I\u2019ll use one of my files"),
                       }));
        // The setting is written although the welcome was rejected.
        QVERIFY(QSettings().value(QStringLiteral("welcome_0_2_shown")).toBool());

        ScriptedWindow again;
        QCoreApplication::processEvents();
        QVERIFY(again.dialogs->calls.empty());
    }

    // Clicking the demo button inside the welcome runs the starter on the demo workbook; the
    // summary must list each step, 9 rows must remain, and nothing is stored.
    void the_demo_runs_the_starter_and_shows_every_step() {
        QSettings().remove(QStringLiteral("welcome_0_2_shown"));
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        scripted.dialogs->dialog_scripts.push_back([](QDialog& dialog) {
            auto& welcome = dynamic_cast<ui::WelcomeDialog&>(dialog);
            welcome.demo_button->click();
            // Returns whatever result the demo button's click left on the dialog.
            return welcome.result();
        });
        QCoreApplication::processEvents();

        // On failure the message shows the text of the last recorded call.
        QVERIFY2(scripted.dialogs->calls_of(QStringLiteral("warning")).empty(),
                 qPrintable(scripted.dialogs->calls.back().text));
        QCOMPARE(window.pages->currentIndex(), 1);
        QCOMPARE(window.session().file_path, ui::to_path(demo_workbook()));
        const QString summary = workspace_page(window).summary->text();
        for (const char* line : {"3 empty rows removed", "3 duplicate rows removed", "7 rows excluded by filters",
                                 "Calculated column Total created", "Sorted by OrderDate ascending"}) {
            QVERIFY2(summary.contains(QString::fromLatin1(line)), qPrintable(summary));
        }
        QCOMPARE(window.session().result()->row_count(), std::size_t{9});
        // The demo adds nothing to the saved automations.
        QCOMPARE(window.session().workflows().size(), std::size_t{1});
        QVERIFY(!std::filesystem::exists(automation_file()));
    }

private:
    // The demo workbook is looked up in a demo folder beside the application's executable.
    static QString demo_workbook() {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("demo/Demo_Orders.xlsx"));
    }

    // Holds the isolated user folders for every case and is removed with the test object.
    QTemporaryDir root_;
};

QTEST_MAIN(HomePageTest)
#include "home_page_test.moc"
