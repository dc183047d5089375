// Next week's file renamed a column: the refused run offers "Match columns…", and a match runs the
// automation once or also stores it matched. Driven headless on the real window.
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QUndoStack>
#include <QtTest>

#include "core/logging_setup.h"
#include "storage/workflow_store.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"
#include "ui/dialogs/match_columns_dialog.h"
#include "ui/paths.h"
#include "ui/widgets/data_frame_model.h"
#include "window_harness.h"

using loomtide::testing::ScriptedWindow;
using namespace loomtide;
using namespace loomtide::testing;

namespace {

// Orders for the starter automation: an empty row, a repeated order, two countries, and dates out
// of order, so that every step of it changes something.
std::string orders_csv(const std::string& country_header) {
    return "OrderID,OrderDate," + country_header +
           ",Quantity,UnitPrice\n"
           "3,2026-03-02,France,2,4.5\n"
           "1,2026-01-15,Germany,1,10\n"
           ",,,,\n"
           "2,2026-02-01,France,3,1.25\n"
           "3,2026-03-02,France,2,4.5\n"
           "4,2026-01-20,France,5,2\n";
}

// Every cell with its kind, column by column; names compared apart.
std::vector<std::vector<std::string>> cells_of(const Table& table) {
    std::vector<std::vector<std::string>> columns;
    for (std::size_t column = 0; column < table.column_count(); ++column) {
        columns.push_back(kinded_cells(table, column));
    }
    return columns;
}

std::vector<std::string> filter_columns(const std::vector<Action>& steps) {
    std::vector<std::string> columns;
    for (const Action& action : steps) {
        if (action.type == "filter") {
            columns.push_back(action.params.at("column").get<std::string>());
        }
    }
    return columns;
}

/// A dialog script that chooses `column` in the first row and presses `button` of the match dialog.
std::function<int(QDialog&)> choose_and_press(const QString& column, QPushButton* ui::MatchColumnsDialog::*button,
                                              QStringList* seen = nullptr) {
    return [=](QDialog& dialog) {
        auto* match = qobject_cast<ui::MatchColumnsDialog*>(&dialog);
        if (match == nullptr || match->choices.size() != 1) {
            return static_cast<int>(QDialog::Rejected);
        }
        if (seen != nullptr) {
            *seen << match->windowTitle() << match->choices.front()->currentText()
                  << QString::number(match->run_once_btn->isEnabled());
        }
        match->choices.front()->setCurrentText(column);
        (match->*button)->click();
        return match->result();
    };
}

}  // namespace

class MatchColumnsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        isolate_user_folders(root_);
        configure_logging_in(ui::to_path(QDir(root_.path()).filePath(QStringLiteral("appdata/Loomtide"))));
        original_ = QDir(root_.path()).filePath(QStringLiteral("Orders.csv"));
        renamed_ = QDir(root_.path()).filePath(QStringLiteral("Orders next week.csv"));
        write_file(ui::to_path(original_), orders_csv("Country"));
        write_file(ui::to_path(renamed_), orders_csv("Land"));
    }

    // Each case starts with only the starter automation stored.
    void init() {
        std::filesystem::remove(data_directory() / "workflows.json");
        WorkflowStore().save_all({starter_workflow()});
    }

    void run_once_matches_the_original_and_stores_nothing() {
        const std::optional<Table> expected = run_starter_on(original_);
        QVERIFY(expected.has_value());

        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        const Workflow stored = window.session().workflows().front();
        scripted.dialogs->warning_action_answers.push_back(true);
        QStringList seen;
        scripted.dialogs->dialog_scripts.push_back(
            choose_and_press(QStringLiteral("Land"), &ui::MatchColumnsDialog::run_once_btn, &seen));
        run_selected_on(scripted, renamed_);

        // The refusal is the ordinary warning, with the second button beside OK.
        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("This automation can't run"));
        QVERIFY(warnings.front().text.startsWith(
            QStringLiteral("This workflow requires the column \"Country\", but it was not found in this file.")));
        QCOMPARE(warnings.front().items, QStringList{QStringLiteral("Match columns\u2026")});
        // "Land" is no guess for "Country", so nothing is chosen and nothing can run yet.
        QCOMPARE(seen, (QStringList{QStringLiteral("Match columns"), QStringLiteral("Choose a column"),
                                    QStringLiteral("0")}));

        QVERIFY(window.session().result().has_value());
        QCOMPARE(window.pages->currentIndex(), 1);
        const Table& result = *window.session().result();
        QCOMPARE(result.names(),
                 (std::vector<std::string>{"OrderID", "OrderDate", "Land", "Quantity", "UnitPrice", "Total"}));
        QCOMPARE(cells_of(result), cells_of(*expected));
        QCOMPARE(window.session().workflows().front(), stored);
        QCOMPARE(WorkflowStore().load().front(), stored);
        // The log says that a mapping was used and how big, never which columns.
        const std::string log = read_file(*attached_log_file());
        QVERIFY(log.find("Ran automation kind=steps before_rows=6 after_rows=3 mapped_columns=1") != std::string::npos);
        QVERIFY(log.find("Land") == std::string::npos);
    }

    void run_and_update_stores_the_match_for_next_week() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        scripted.dialogs->warning_action_answers.push_back(true);
        scripted.dialogs->dialog_scripts.push_back(
            choose_and_press(QStringLiteral("Land"), &ui::MatchColumnsDialog::run_update_btn));
        run_selected_on(scripted, renamed_);

        QVERIFY(window.session().result().has_value());
        const Workflow updated = window.session().workflows().front();
        QCOMPARE(updated.name, starter_workflow().name);
        QCOMPARE(filter_columns(updated.actions), std::vector<std::string>{"Land"});
        QCOMPARE(WorkflowStore().load(), std::vector<Workflow>{updated});

        // The next run on next week's file asks nothing.
        ScriptedWindow next;
        run_selected_on(next, renamed_);
        QVERIFY(next.dialogs->calls_of(QStringLiteral("warning")).empty());
        QVERIFY(next.dialogs->calls_of(QStringLiteral("dialog")).empty());
        QVERIFY(next.window->session().result().has_value());
    }

    // Two automations named alike under case folding (a rename allows it): the one that ran, the
    // second, is the one updated, in the list and on disk; the first keeps its steps.
    void run_and_update_replaces_the_one_that_ran_not_the_first_of_its_name() {
        Workflow first = starter_workflow();
        first.name = "Weekly";
        Workflow second = starter_workflow();
        second.name = "weekly";
        second.actions.back().params["ascending"] = false;
        WorkflowStore().save_all({first, second});

        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        scripted.dialogs->warning_action_answers.push_back(true);
        scripted.dialogs->dialog_scripts.push_back(
            choose_and_press(QStringLiteral("Land"), &ui::MatchColumnsDialog::run_update_btn));
        run_selected_on(scripted, renamed_, 1);

        QVERIFY(window.session().result().has_value());
        Workflow matched = second;
        matched.actions[2].params["column"] = "Land";
        const std::vector<Workflow> expected{first, matched};
        QCOMPARE(window.session().workflows(), expected);
        QCOMPARE(WorkflowStore().load(), expected);
        QCOMPARE(automation_list(window).automation_list->count(), 2);
    }

    // OK on the warning, Cancel in the dialog and Escape all leave everything as it was.
    void declining_runs_and_stores_nothing() {
        struct Case {
            const char* name;
            bool match_pressed;
            std::function<int(QDialog&)> script;
        };
        const std::vector<Case> cases{
            {"OK", false, {}},
            {"Cancel", true, choose_and_press(QStringLiteral("Land"), &ui::MatchColumnsDialog::cancel_btn)},
            {"Escape", true, {}},
        };
        for (const Case& declined : cases) {
            ScriptedWindow scripted;
            ui::MainWindow& window = *scripted.window;
            scripted.dialogs->warning_action_answers.push_back(declined.match_pressed);
            if (declined.script) {
                scripted.dialogs->dialog_scripts.push_back(declined.script);
            }
            run_selected_on(scripted, renamed_);
            QVERIFY2(!window.session().result().has_value(), declined.name);
            QVERIFY2(window.pages->currentIndex() == 0, declined.name);
            QVERIFY2(scripted.dialogs->calls_of(QStringLiteral("dialog")).size() == (declined.match_pressed ? 1U : 0U),
                     declined.name);
            QVERIFY2(WorkflowStore().load() == std::vector<Workflow>{starter_workflow()}, declined.name);
        }
    }

    // A refusal that no match can mend (a step reads a column that an earlier step removed) keeps
    // the plain warning.
    void a_fault_of_the_automation_offers_no_match() {
        Workflow broken = starter_workflow();
        broken.actions.insert(broken.actions.begin(), Action{"delete_column", SettingValue{{"column", "Country"}}});
        WorkflowStore().save_all({broken});
        ScriptedWindow scripted;
        run_selected_on(scripted, original_);
        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QVERIFY(warnings.front().items.isEmpty());
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("dialog")).empty());
    }

    // The editor's run, after another page opened next week's file: "Run and update automation"
    // changes the editor's steps as one edit that can be undone; saving stores it.
    void the_editor_takes_the_match_as_an_undoable_edit() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        scripted.dialogs->open_file_answers.push_back(original_);
        page.file_bar->choose_file_btn->click();
        page.workflow_combo->setCurrentIndex(1);
        QVERIFY(page.advanced_run->isEnabled());
        window.workbench().open_file(ui::to_path(renamed_));
        scripted.dialogs->warning_action_answers.push_back(true);
        scripted.dialogs->dialog_scripts.push_back(
            choose_and_press(QStringLiteral("Land"), &ui::MatchColumnsDialog::run_update_btn));
        page.advanced_run->click();

        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("warning")).size(), std::size_t{1});
        QCOMPARE(window.session().result()->names()[2], std::string("Land"));
        QCOMPARE(page.preview->adv_result_model->rowCount(), 3);
        QCOMPARE(filter_columns(window.session().actions), std::vector<std::string>{"Land"});
        QVERIFY(window.session().dirty());
        QCOMPARE(WorkflowStore().load(), std::vector<Workflow>{starter_workflow()});
        page.steps->history->undo();
        QCOMPARE(window.session().actions, starter_workflow().actions);
    }

    void run_buttons_wait_for_every_row_and_guesses_are_chosen() {
        const std::vector<ColumnMatch> matches{{"Unit Price", std::string("unit_price")}, {"Country", std::nullopt}};
        ui::MatchColumnsDialog dialog(matches, {"OrderID", "unit_price", "Land"}, true);
        QCOMPARE(dialog.choices.size(), std::size_t{2});
        QCOMPARE(dialog.choices[0]->currentText(), QStringLiteral("unit_price"));
        QCOMPARE(dialog.choices[1]->currentText(), QStringLiteral("Choose a column"));
        QVERIFY(!dialog.run_once_btn->isEnabled());
        QVERIFY(!dialog.run_update_btn->isEnabled());
        dialog.choices[1]->setCurrentText(QStringLiteral("Land"));
        QVERIFY(dialog.run_once_btn->isEnabled());
        QVERIFY(dialog.run_update_btn->isEnabled());
        QCOMPARE(dialog.mapping(), (ColumnMapping{{"Unit Price", "unit_price"}, {"Country", "Land"}}));
        dialog.choices[0]->setCurrentIndex(0);
        QVERIFY(!dialog.run_once_btn->isEnabled());

        // With nothing stored to update (the demo) only "Run once" is offered.
        ui::MatchColumnsDialog once(matches, {"unit_price", "Land"}, false);
        QVERIFY(once.run_update_btn->isHidden());
        QVERIFY(!once.run_once_btn->isHidden());
    }

private:
    static void run_selected_on(ScriptedWindow& scripted, const QString& file, int row = 0) {
        automation_list(*scripted.window).automation_list->setCurrentRow(row);
        scripted.dialogs->open_file_answers.push_back(file);
        automation_list(*scripted.window).run_button->click();
    }

    static std::optional<Table> run_starter_on(const QString& file) {
        ScriptedWindow scripted;
        run_selected_on(scripted, file);
        return scripted.window->session().result();
    }

    QTemporaryDir root_;
    QString original_;
    QString renamed_;
};

QTEST_MAIN(MatchColumnsTest)
#include "match_columns_test.moc"
