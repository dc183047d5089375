// The guided tasks on the real window: starting a task, the busy dialog, each kind's work and
// statistics, the failure rows, and the automation each leaves for "Remember this setup…".
// Every file, sheet and answer comes from a script.
#include <algorithm>
#include <string_view>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include "core/logging_setup.h"
#include "guided_harness.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"
#include "ui/guided/guided_tasks.h"
#include "ui/paths.h"
#include "ui/task_templates.h"
#include "ui/widgets/data_frame_model.h"

using namespace loomtide;
using namespace loomtide::testing;

namespace {

// Collects each action's type in workflow order, so a whole built workflow can be checked against
// one expected list in a single comparison; a workflow without actions gives an empty list, as the
// all-boxes-off and sales cases rely on.
std::vector<std::string> step_types(const Workflow& workflow) {
    std::vector<std::string> types;
    for (const Action& action : workflow.actions) {
        types.push_back(action.type);
    }
    return types;
}

// Splits the workspace summary label at each newline; the cases compare slices from the third line
// on (mid(2)), so the first two summary lines are never pinned by these checks.
QStringList summary_lines(ui::MainWindow& window) {
    return workspace_page(window).summary->text().split(QLatin1Char('\n'));
}

// Unchecks every row whose text equals one of the entries exactly; rows not named keep their
// state, and an entry that matches no row is simply ignored.
void uncheck(QListWidget& list, const QStringList& entries) {
    for (int row = 0; row < list.count(); ++row) {
        if (entries.contains(list.item(row)->text())) {
            list.item(row)->setCheckState(Qt::Unchecked);
        }
    }
}

// Title shared by both kinds of refusal checked below, so a change in wording fails every case
// that expects this exact text.
const QString COULD_NOT_COMPLETE = QStringLiteral("Loomtide couldn't complete this task");
// Message expected when two chosen files share no column; both compare and merge must give this
// same text.
const QString NO_COMMON = QStringLiteral("These files have no common column to identify records.");

}  // namespace

class GuidedTasksTest : public QObject {
    Q_OBJECT

private slots:
    // Writes every fixture once, before any case runs, into one folder under root_; the cases only
    // read these files, so they can share them. root_ is a QTemporaryDir and is removed with the
    // test object.
    void initTestCase() {
        isolate_user_folders_and_log(root_);
        // The welcome has been seen, so the busy dialog's one pass of the event loop shows nothing else.
        QSettings().setValue(QStringLiteral("welcome_0_2_shown"), true);
        folder_ = fixture_folder(root_);
        // Four data rows: two identical North rows with spaces around "a", one row of empty cells
        // and one South row. The clean cases rely on this shrinking from 4 rows to 2.
        write_text(path("orders.csv"), "Region,Qty,Price,Note\nNorth,2,5, a \nNorth,2,5, a \n,,,\nSouth,1,10,b\n");
        // Only numeric columns and one duplicated row, so clean has no text column to trim.
        write_text(path("numbers.csv"), "Qty,Price\n1,2\n1,2\n");
        // Totals are Quantity times Price: FR gives 3 × 2.5 = 7.5 and DE gives 1 × 4 = 4.0; only
        // FR has a Discount value.
        write_text(path("sales.csv"), "Country,Quantity,Price,Discount\nFR,3,2.5,10\nDE,1,4,\n");
        // old.csv and new.csv share CustomerID 2 (Bob, whose City goes from Rome to Paris); 1 is
        // only in old and 3 only in new, which yields one removed, one changed and one added
        // record.
        write_text(path("old.csv"), "Name,CustomerID,City\nAnn,1,Oslo\nBob,2,Rome\n");
        write_text(path("new.csv"), "CustomerID,Name,City\n2,Bob,Paris\n3,Cy,Lima\n");
        // Matches old.csv on CustomerID 1 and 2 and carries Region, AccountManager and Phone to be
        // brought across.
        write_text(path("info.csv"), "CustomerID,Region,AccountManager,Phone\n1,North,Bo,11\n2,South,Al,22\n");
        // Shares no column name with old.csv, which is what drives the no-common-column refusal
        // for compare and merge.
        write_text(path("totals.csv"), "Total,Count\n1,2\n");
        // Ann has two visits and Bob one, so keeping one record per Person leaves 2 rows out of 3.
        write_text(path("visits.csv"), "Person,Visited\nAnn,2024-03-01\nAnn,2024-01-05\nBob,2024-02-01\n");
        // march and april both hold "North,1": stacking gives 4 rows and removing duplicates
        // leaves 3.
        write_text(path("march.csv"), "Region,Qty\nNorth,1\nSouth,2\n");
        write_text(path("april.csv"), "Region,Qty\nNorth,1\nEast,3\n");
    }

    // Each launch is cancelled at a different point, and what is left shows how far the task got.
    // After a cancelled file choice no file is open; after a cancelled set-up dialog the chosen
    // file stays loaded, but no result appears and the home page stays current.
    void cancelled_choices_change_nothing_and_a_cancelled_dialog_keeps_the_file() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // No file answer is queued yet, so the chooser returns nothing and the launch stops at
        // that single call.
        guided_tasks(window).launch_template("clean");
        QCOMPARE(scripted.dialogs->calls.size(), std::size_t{1});  // only the file chooser
        QVERIFY(!window.session().file_path);

        scripted.dialogs->open_file_answers.push_back(path("orders.csv"));
        guided_tasks(window).launch_template("clean");  // no script: the set-up dialog is cancelled
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("dialog")).size(), std::size_t{1});
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("dialog")).front().title, QStringLiteral("Clean my data"));
        QCOMPARE(ui::to_qstring(*window.session().file_path), path("orders.csv"));
        // Four rows means the chosen file was read in full, empty and duplicate rows included,
        // before the set-up dialog was cancelled.
        QCOMPARE(window.session().dataframe->row_count(), std::size_t{4});
        QCOMPARE(window.pages->currentIndex(), 0);
        QVERIFY(!window.session().result());

        // Compare chooses its files inside the dialog: nothing is asked before it.
        scripted.dialogs->clear_calls();
        // The calls were cleared first, so the single recorded call must be the compare dialog
        // itself, proving no file chooser opened ahead of it.
        guided_tasks(window).launch_template("compare");
        QCOMPARE(scripted.dialogs->calls.size(), std::size_t{1});
        QCOMPARE(scripted.dialogs->calls.front().kind, QStringLiteral("dialog"));
        QCOMPARE(ui::to_qstring(*window.session().file_path), path("orders.csv"));
    }

    // With every clean option off the built workflow has no steps, and running it is refused. The
    // warning must appear while the busy dialog is still up, and the busy dialog must be gone
    // afterwards.
    void clean_with_every_box_off_is_refused_behind_the_busy_dialog() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        scripted.dialogs->open_file_answers.push_back(path("orders.csv"));
        fill_next_dialog(scripted, [](ui::TemplateDialog& dialog) {
            for (const char* key : {"empty", "duplicates", "trim", "fill", "standardize"}) {
                dialog.field<QCheckBox>(key)->setChecked(false);
            }
        });
        // The busy dialog as it stands under the warning: an endless indicator over the window, shown
        // at once, with no cancel button, since the task runs on this thread to its end.
        QStringList busy_under_warning;
        // on_call runs for each scripted dialog call; only a warning seen while a QProgressDialog
        // child exists takes the snapshot, so if no such moment occurs busy_under_warning stays
        // empty and the comparison below fails.
        scripted.dialogs->on_call = [&](const ui::DialogCall& call) {
            const auto* busy = window.findChild<QProgressDialog*>();
            if (call.kind != QStringLiteral("warning") || busy == nullptr) {
                return;
            }
            busy_under_warning = {
                busy->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                busy->windowTitle(),
                busy->labelText(),
                QStringLiteral("range %1 to %2").arg(busy->minimum()).arg(busy->maximum()),
                QStringLiteral("shown after %1 ms").arg(busy->minimumDuration()),
                QStringLiteral("%1 buttons").arg(busy->findChildren<QPushButton*>().size()),
                busy->windowModality() == Qt::WindowModal ? QStringLiteral("window modal") : QStringLiteral("modeless"),
            };
        };
        guided_tasks(window).launch_template("clean");

        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, COULD_NOT_COMPLETE);
        QCOMPARE(warnings.front().text, QStringLiteral("Add at least one step before running this automation."));
        // A range of 0 to 0 makes QProgressDialog show a busy indicator with no percentage, and a
        // minimum duration of 0 shows it at once rather than after Qt's default delay.
        QCOMPARE(busy_under_warning, (QStringList{QStringLiteral("shown"), QStringLiteral("Processing"),
                                                  QStringLiteral("Preparing your result\u2026"),
                                                  QStringLiteral("range 0 to 0"), QStringLiteral("shown after 0 ms"),
                                                  QStringLiteral("0 buttons"), QStringLiteral("window modal")}));
        // findChild returns null only once the progress dialog has been destroyed, not merely
        // hidden.
        QVERIFY(window.findChild<QProgressDialog*>() == nullptr);  // closed last
        QCOMPARE(window.pages->currentIndex(), 0);
        QVERIFY(!window.session().result());
        // A refused run leaves no result, and the button for remembering the setup stays disabled.
        QVERIFY(!workspace_page(window).save_auto_btn->isEnabled());
        // The failure must reach the log attached in initTestCase with both its event name and its
        // error type.
        const std::string log = read_file(*attached_log_file());
        QVERIFY(log.find("event=template_clean_failed error_type=WorkflowError") != std::string::npos);
    }

    // Default options plus a fill on Note and case standardising; the five expected steps come in
    // a fixed order, with clean_text twice, first to trim and later to change case after the fill.
    void clean_builds_its_steps_and_offers_to_remember_them() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        scripted.dialogs->open_file_answers.push_back(path("orders.csv"));
        fill_next_dialog(scripted, [](ui::TemplateDialog& dialog) {
            dialog.field<QCheckBox>("fill")->setChecked(true);
            dialog.field<QComboBox>("fill_column")->setCurrentText(QStringLiteral("Note"));
            // An empty fill value is kept as "" in the step's parameters rather than dropping the
            // fill step.
            dialog.field<QLineEdit>("fill_value")->setText(QString());
            dialog.field<QCheckBox>("standardize")->setChecked(true);
            // Index 1 of the case box leads to the "uppercase" operation in the last step.
            dialog.field<QComboBox>("case")->setCurrentIndex(1);
        });
        guided_tasks(window).launch_template("clean");

        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        const Workflow& pending = *window.session().pending_workflow;
        QCOMPARE(pending.name, std::string("Clean my data"));
        QCOMPARE(pending.kind, std::string("steps"));
        QCOMPARE(step_types(pending), (std::vector<std::string>{"remove_empty_rows", "remove_duplicates", "clean_text",
                                                                "fill_empty", "clean_text"}));
        // The duplicate-removal step stores an empty column list.
        QCOMPARE(pending.actions[1].params.dump(), std::string(R"({"columns":[]})"));
        // Only Region and Note are text columns; Qty and Price hold numbers and are left out of
        // both clean_text steps.
        QCOMPARE(pending.actions[2].params.dump(), std::string(R"({"columns":["Region","Note"],"operation":"trim"})"));
        QCOMPARE(pending.actions[3].params.dump(), std::string(R"({"column":"Note","value":""})"));
        QCOMPARE(pending.actions[4].params.dump(),
                 std::string(R"({"columns":["Region","Note"],"operation":"uppercase"})"));
        // Page 1 is the workspace: a successful run switches to it and enables both save buttons.
        QCOMPARE(window.pages->currentIndex(), 1);
        QVERIFY(workspace_page(window).save_auto_btn->isEnabled());
        QVERIFY(workspace_page(window).save_result_btn->isEnabled());
        // The 4 input rows lose the empty row and one of the two identical North rows, leaving 2.
        QCOMPARE(summary_lines(window).mid(2, 2),
                 (QStringList{QStringLiteral("\u2022 Input: 4 rows"), QStringLiteral("\u2022 Output: 2 rows")}));

        // A table without text columns gets no trimming step, though "Remove extra spaces" is on.
        scripted.dialogs->open_file_answers.push_back(path("numbers.csv"));
        // An empty script accepts the dialog with its defaults; fill and standardize are off by
        // default, and with no text columns the trim step drops out too.
        fill_next_dialog(scripted, [](ui::TemplateDialog&) {});
        guided_tasks(window).launch_template("clean");
        QCOMPARE(step_types(*window.session().pending_workflow),
                 (std::vector<std::string>{"remove_empty_rows", "remove_duplicates"}));
    }

    // Each case runs in a fresh window, so a pending workflow from one case cannot leak into the
    // next.
    void monthly_keeps_columns_only_when_some_but_not_all_are_checked() {
        struct Case {
            const char* what;
            QStringList unchecked;
            std::vector<std::string> steps;
            std::string keep;
        };
        // Checking all four columns or none of them leaves nothing to narrow, so keep_columns is
        // added only when some but not all are checked; "one unchecked" keeps the other three in
        // file order.
        const std::vector<Case> cases = {
            {"all checked", {}, {"remove_empty_rows", "remove_duplicates"}, ""},
            {"none checked",
             {QStringLiteral("Region"), QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Note")},
             {"remove_empty_rows", "remove_duplicates"},
             ""},
            {"one unchecked",
             {QStringLiteral("Note")},
             {"remove_empty_rows", "remove_duplicates", "keep_columns"},
             R"({"columns":["Region","Qty","Price"]})"},
        };
        for (const Case& c : cases) {
            ScriptedWindow scripted;
            scripted.dialogs->open_file_answers.push_back(path("orders.csv"));
            fill_next_dialog(scripted, [&](ui::TemplateDialog& dialog) {
                uncheck(*dialog.field<QListWidget>("keep"), c.unchecked);
            });
            guided_tasks(*scripted.window).launch_template("monthly");
            const Workflow& pending = *scripted.window->session().pending_workflow;
            QCOMPARE(pending.name, std::string("Monthly report"));
            QVERIFY2(step_types(pending) == c.steps, c.what);
            // An empty keep string marks the cases that have no keep_columns step to inspect.
            if (!c.keep.empty()) {
                QCOMPARE(pending.actions.back().params.dump(), c.keep);
            }
        }

        // A filter and a sort come last, in that order, from the chosen columns.
        ScriptedWindow scripted;
        // With empty-row and duplicate removal off, only these two steps remain. Filtering Region
        // equals North keeps both identical North rows and drops the empty and South rows, so 2
        // rows are left.
        scripted.dialogs->open_file_answers.push_back(path("orders.csv"));
        fill_next_dialog(scripted, [](ui::TemplateDialog& dialog) {
            dialog.field<QCheckBox>("empty")->setChecked(false);
            dialog.field<QCheckBox>("duplicates")->setChecked(false);
            dialog.field<QComboBox>("filter_col")->setCurrentText(QStringLiteral("Region"));
            dialog.field<QLineEdit>("filter_value")->setText(QStringLiteral("North"));
            dialog.field<QComboBox>("sort_col")->setCurrentText(QStringLiteral("Qty"));
            dialog.field<QCheckBox>("descending")->setChecked(true);
        });
        guided_tasks(*scripted.window).launch_template("monthly");
        const Workflow& pending = *scripted.window->session().pending_workflow;
        QCOMPARE(step_types(pending), (std::vector<std::string>{"filter", "sort"}));
        QCOMPARE(pending.actions[0].params.dump(),
                 std::string(R"({"column":"Region","condition":"equals","value":"North"})"));
        // The descending box is stored as ascending false.
        QCOMPARE(pending.actions[1].params.dump(), std::string(R"({"column":"Qty","ascending":false})"));
        QCOMPARE(scripted.window->session().result()->row_count(), std::size_t{2});
    }

    // Choosing "old" stores most_recent as false, and the key comes out as Person without the
    // script setting it. Ann's two visits collapse into one and Bob's stays, so 2 of 3 rows
    // remain.
    void latest_keeps_one_record_per_key() {
        ScriptedWindow scripted;
        scripted.dialogs->open_file_answers.push_back(path("visits.csv"));
        fill_next_dialog(scripted, [](ui::TemplateDialog& dialog) {
            dialog.field<QComboBox>("date")->setCurrentText(QStringLiteral("Visited"));
            dialog.field<QRadioButton>("old")->setChecked(true);
        });
        guided_tasks(*scripted.window).launch_template("latest");
        const Workflow& pending = *scripted.window->session().pending_workflow;
        QCOMPARE(pending.name, std::string("Keep latest records"));
        QCOMPARE(step_types(pending), std::vector<std::string>{"keep_latest"});
        QCOMPARE(pending.actions[0].params.dump(),
                 std::string(R"({"key":"Person","date_column":"Visited","most_recent":false})"));
        QCOMPARE(scripted.window->session().result()->row_count(), std::size_t{2});
    }

    // Index 0 in both boxes switches off discount and grouping. FR's discount of 10 is then
    // ignored, giving 3 × 2.5 = 7.5 and 1 × 4 = 4.0, and both rows stay.
    void sales_without_discount_or_group_keeps_every_row_and_remembers_empty_texts() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        scripted.dialogs->open_file_answers.push_back(path("sales.csv"));
        fill_next_dialog(scripted, [](ui::TemplateDialog& dialog) {
            dialog.field<QComboBox>("discount")->setCurrentIndex(0);
            dialog.field<QComboBox>("group")->setCurrentIndex(0);
        });
        guided_tasks(window).launch_template("sales");

        // Total is appended after every existing column; the unused Discount column is kept.
        const Table& result = *window.session().result();
        QCOMPARE(result.names(), (std::vector<std::string>{"Country", "Quantity", "Price", "Discount", "Total"}));
        QCOMPARE(column_texts(result, "Total"), (std::vector<std::string>{"7.5", "4.0"}));
        QCOMPARE(summary_lines(window).mid(2), (QStringList{QStringLiteral("\u2022 Calculated sales totals"),
                                                            QStringLiteral("\u2022 Output contains 2 rows")}));
        const Workflow& pending = *window.session().pending_workflow;
        QCOMPARE(pending.name, std::string("Sales report"));
        QCOMPARE(pending.kind, std::string("sales"));
        // A sales automation keeps its choices in config rather than in actions; the switched-off
        // discount and group are remembered as empty strings.
        QVERIFY(pending.actions.empty());
        QCOMPARE(pending.config.dump(),
                 std::string(R"({"quantity":"Quantity","price":"Price","discount":"","group":""})"));
        QVERIFY(workspace_page(window).save_auto_btn->isEnabled());
    }

    // Only the added record reaches the result table, yet the summary counts all three kinds: Cy
    // added, Ann removed, Bob changed.
    void compare_shows_the_chosen_changes_and_all_three_counts() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        fill_next_dialog(scripted, [&](ui::TemplateDialog& dialog) {
            pick(*scripted.dialogs, dialog, "first", {path("old.csv")});
            pick(*scripted.dialogs, dialog, "second", {path("new.csv")});
            dialog.field<QCheckBox>("removed")->setChecked(false);
            dialog.field<QCheckBox>("changed")->setChecked(false);
        });
        guided_tasks(window).launch_template("compare");

        const Table& result = *window.session().result();
        QCOMPARE(column_texts(result, "Change"), std::vector<std::string>{"Added"});
        QCOMPARE(column_texts(result, "CustomerID"), std::vector<std::string>{"3"});
        QCOMPARE(summary_lines(window).mid(2),
                 (QStringList{QStringLiteral("\u2022 1 added"), QStringLiteral("\u2022 1 removed"),
                              QStringLiteral("\u2022 1 changed")}));
        // The newer export is now the current file, described without findings.
        QCOMPARE(ui::to_qstring(*window.session().file_path), path("new.csv"));
        // new.csv has 2 rows and 3 columns; the parts are joined by three spaces, a middle dot and
        // three spaces.
        QCOMPARE(workspace_page(window).file_info->text(),
                 QStringLiteral("new.csv   \u00b7   2 rows   \u00b7   3 columns"));
        QCOMPARE(workspace_page(window).findings->text(),
                 QStringLiteral("Files were processed locally on this computer."));
        // The original view shows new.csv's own two rows, not the comparison result.
        QCOMPARE(workspace_page(window).original_model->rowCount(), 2);
        const Workflow& pending = *window.session().pending_workflow;
        QCOMPARE(pending.kind, std::string("compare"));
        // Unchecked removed and changed are left out of include; the key is remembered as
        // CustomerID.
        QCOMPARE(pending.config.dump(), std::string(R"({"key":"CustomerID","include":["added"]})"));
        QCOMPARE(window.pages->currentIndex(), 1);
    }

    // The columns text is split at commas, with each part trimmed and blank parts dropped, so
    // "Region , ,AccountManager" becomes Region and AccountManager, and Phone is not brought
    // across.
    void merge_reads_comma_separated_columns_around_blanks() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        fill_next_dialog(scripted, [&](ui::TemplateDialog& dialog) {
            pick(*scripted.dialogs, dialog, "first", {path("old.csv")});
            pick(*scripted.dialogs, dialog, "second", {path("info.csv")});
            dialog.field<QLineEdit>("columns")->setText(QStringLiteral("Region , ,AccountManager"));
        });
        guided_tasks(window).launch_template("merge");

        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        const Table& result = *window.session().result();
        QCOMPARE(result.names(), (std::vector<std::string>{"Name", "CustomerID", "City", "Region", "AccountManager"}));
        // old.csv's customers 1 and 2 match info.csv, giving Bo and Al in old.csv's row order.
        QCOMPARE(column_texts(result, "AccountManager"), (std::vector<std::string>{"Bo", "Al"}));
        QCOMPARE(summary_lines(window).mid(2), QStringList{QStringLiteral("\u2022 Added 2 information columns")});
        // Unlike compare, merge keeps the first chosen file as the current file.
        QCOMPARE(ui::to_qstring(*window.session().file_path), path("old.csv"));
        QCOMPARE(window.session().pending_workflow->config.dump(),
                 std::string(R"({"key":"CustomerID","columns":["Region","AccountManager"]})"));
    }

    // For each of compare and merge, a successful clean run comes first, so there is an earlier
    // result and pending workflow that the failed task must leave alone.
    void files_without_a_common_column_leave_the_earlier_result() {
        for (const std::string kind : {"compare", "merge"}) {
            ScriptedWindow scripted;
            ui::MainWindow& window = *scripted.window;
            scripted.dialogs->open_file_answers.push_back(path("orders.csv"));
            fill_next_dialog(scripted, [](ui::TemplateDialog&) {});
            guided_tasks(window).launch_template("clean");
            // Taken as a copy, so the comparison below is against the state before the failing
            // launch.
            const Workflow earlier = *window.session().pending_workflow;

            fill_next_dialog(scripted, [&](ui::TemplateDialog& dialog) {
                pick(*scripted.dialogs, dialog, "first", {path("old.csv")});
                pick(*scripted.dialogs, dialog, "second", {path("totals.csv")});
            });
            guided_tasks(window).launch_template(kind);
            const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
            QCOMPARE(warnings.size(), std::size_t{1});
            QCOMPARE(warnings.front().title, COULD_NOT_COMPLETE);
            QCOMPARE(warnings.front().text, NO_COMMON);
            // The refused task keeps the clean run's pending workflow, its result and orders.csv
            // as the current file.
            QCOMPARE(*window.session().pending_workflow, earlier);
            QVERIFY(window.session().result());
            QCOMPARE(ui::to_qstring(*window.session().file_path), path("orders.csv"));
        }
    }

    // march's two rows and april's two make four; dedup removes the shared "North,1", leaving 3,
    // and the first picked file becomes current.
    void combine_stacks_the_files_and_opens_the_first() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        fill_next_dialog(scripted, [&](ui::TemplateDialog& dialog) {
            pick(*scripted.dialogs, dialog, "files", {path("march.csv"), path("april.csv")});
            dialog.field<QCheckBox>("dedup")->setChecked(true);
            dialog.field<QCheckBox>("source")->setChecked(false);
        });
        guided_tasks(window).launch_template("combine");

        QCOMPARE(window.session().result()->row_count(), std::size_t{3});
        QCOMPARE(summary_lines(window).mid(2), (QStringList{QStringLiteral("\u2022 Combined 2 files"),
                                                            QStringLiteral("\u2022 Output contains 3 rows")}));
        QCOMPARE(ui::to_qstring(*window.session().file_path), path("march.csv"));
        // Both checkboxes are remembered in config, with the source column switched off.
        QCOMPARE(window.session().pending_workflow->config.dump(), std::string(R"({"source":false,"dedup":true})"));
    }

    // run_special reopens the set-up dialog from a remembered config. Reading the fields and then
    // rejecting checks the pre-filling without running the task.
    void remembered_compare_and_sales_reopen_with_their_settings() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        Workflow compare = ui::guided_workflow("Weekly changes", "compare", {{"key", "Name"}, {"include", {"added"}}});
        bool seen = false;
        // Each shown dialog takes the next queued script; this one reads the fields and returns
        // Rejected.
        scripted.dialogs->dialog_scripts.push_back([&](QDialog& shown) {
            auto& dialog = dynamic_cast<ui::TemplateDialog&>(shown);
            seen = dialog.field<QLineEdit>("key")->text() == QStringLiteral("Name") &&
                   dialog.field<QCheckBox>("added")->isChecked() && !dialog.field<QCheckBox>("removed")->isChecked() &&
                   !dialog.field<QCheckBox>("changed")->isChecked();
            return static_cast<int>(QDialog::Rejected);
        });
        guided_tasks(window).run_special(compare);
        QVERIFY(seen);

        // An empty remembered discount leaves the word-based pre-selection; a remembered group
        // is selected again.
        Workflow sales = ui::guided_workflow(
            "Sales", "sales", {{"quantity", "Price"}, {"price", "Price"}, {"discount", ""}, {"group", "Country"}});
        scripted.dialogs->open_file_answers.push_back(path("sales.csv"));
        fill_next_dialog(scripted, [&](ui::TemplateDialog& dialog) {
            // The remembered quantity of Price comes back even though it names the same column as
            // price.
            QCOMPARE(dialog.field<QComboBox>("quantity")->currentText(), QStringLiteral("Price"));
            QCOMPARE(dialog.field<QComboBox>("discount")->currentText(), QStringLiteral("Discount"));
            QCOMPARE(dialog.field<QComboBox>("group")->currentText(), QStringLiteral("Country"));
        });
        guided_tasks(window).run_special(sales);
        // With a group of Country the result is a summary per country instead of the rows with a
        // Total.
        QCOMPARE(window.session().result()->names(),
                 (std::vector<std::string>{"Country", "Orders", "TotalRevenue", "AverageOrderValue"}));
        // The pending workflow takes the task's own name, not the remembered "Sales".
        QCOMPARE(window.session().pending_workflow->name, std::string("Sales report"));
    }

    // Cards are indexed by the position of the "sales" entry in ui::TEMPLATES, so this relies on
    // the cards being built in that order.
    void a_card_starts_its_task_and_the_remembered_setup_reopens_from_the_list() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        const auto sales_card = std::find_if(ui::TEMPLATES.begin(), ui::TEMPLATES.end(),
                                             [](const auto& task) { return std::string_view(task.kind) == "sales"; });
        scripted.dialogs->open_file_answers.push_back(path("sales.csv"));
        fill_next_dialog(scripted, [](ui::TemplateDialog& dialog) {
            dialog.field<QComboBox>("quantity")->setCurrentText(QStringLiteral("Discount"));
        });
        home_page(window).cards[static_cast<std::size_t>(sales_card - ui::TEMPLATES.begin())]->click();
        QVERIFY(window.session().pending_workflow);
        QCOMPARE(window.session().pending_workflow->kind, std::string("sales"));

        // The queued text answers the save prompt with the automation's name.
        scripted.dialogs->text_answers.push_back(QStringLiteral("Weekly sales"));
        workspace_page(window).save_auto_btn->click();
        const auto& saved = window.session().workflows();
        const auto row = std::find_if(saved.begin(), saved.end(),
                                      [](const Workflow& workflow) { return workflow.name == "Weekly sales"; });
        QVERIFY(row != saved.end());
        // Only quantity was changed; price, discount and group keep the dialog's pre-selections
        // and are saved with it.
        QCOMPARE(row->config.dump(),
                 std::string(R"({"quantity":"Discount","price":"Price","discount":"Discount","group":"Country"})"));

        QString reopened_with;
        scripted.dialogs->open_file_answers.push_back(path("sales.csv"));
        scripted.dialogs->dialog_scripts.push_back([&](QDialog& shown) {
            reopened_with = dynamic_cast<ui::TemplateDialog&>(shown).field<QComboBox>("quantity")->currentText();
            return static_cast<int>(QDialog::Rejected);
        });
        // Selects the saved automation by its index in the session's workflows, relying on the
        // list showing them in that order.
        automation_list(window).automation_list->setCurrentRow(static_cast<int>(row - saved.begin()));
        automation_list(window).run_button->click();
        // The reopened dialog shows the remembered Discount quantity, and rejecting it ends the
        // run without any warning.
        QCOMPARE(reopened_with, QStringLiteral("Discount"));
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
    }

private:
    // Builds a fixture path inside folder_; names are read as Latin-1 literals.
    QString path(const char* name) const { return QDir(folder_).filePath(QString::fromLatin1(name)); }

    QTemporaryDir root_;
    // Fixture folder filled in initTestCase and shared by every case.
    QString folder_;
};

QTEST_MAIN(GuidedTasksTest)
#include "guided_tasks_test.moc"
