// The advanced editor's undo history and its preview after any step, on the real window with
// scripted dialog answers: undo and redo of step edits by button and by the platform's keys,
// the unsaved marker following the saved state, and a preview that never becomes the result.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QUndoStack>
#include <QtTest>

#include "file_io/reading.h"
#include "ui/dialogs/action_dialog.h"
#include "ui/dialogs/action_summary.h"
#include "ui/paths.h"
#include "ui/widgets/data_frame_model.h"
#include "window_harness.h"

using loomtide::testing::ScriptedWindow;
using namespace loomtide;
using namespace loomtide::testing;

namespace {

Action step(const char* type, const char* params_json = "{}") {
    return Action{type, SettingValue::parse(params_json)};
}

/// Three steps over the orders file: 6 rows, one empty, one repeated, three from the north.
const std::vector<Action> THREE_STEPS{
    step("remove_empty_rows"),
    step("filter", R"({"column":"Region","condition":"equals","value":"North"})"),
    step("remove_duplicates"),
};

QStringList summaries_of(const std::vector<Action>& actions) {
    QStringList lines;
    for (const Action& action : actions) {
        lines << ui::action_summary(action);
    }
    return lines;
}

}  // namespace

class AdvancedHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        loomtide::testing::isolate_user_folders(root_);
        // The first-launch welcome would take the first scripted dialog once events run.
        QSettings().setValue(QStringLiteral("welcome_0_2_shown"), true);
        orders_ = QDir(root_.path()).filePath(QStringLiteral("Orders.csv"));
        QFile file(orders_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Region,Product,Qty\nNorth,Tea,2\nSouth,Tea,1\n,,\nNorth,Coffee,3\nNorth,Tea,2\nEast,Cocoa,5\n");
    }

    void undo_puts_a_removed_step_back_at_its_place_and_redo_removes_it_again() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        open_with_steps(scripted, THREE_STEPS);
        std::vector<Action>& steps = window.session().actions;

        page.steps->action_list->setCurrentRow(1);
        page.steps->remove_btn->click();
        QCOMPARE(summaries_of(steps), summaries_of({THREE_STEPS[0], THREE_STEPS[2]}));
        QCOMPARE(page.unsaved->text(), QStringLiteral("\u25cf Unsaved changes"));
        QCOMPARE(page.steps->undo_btn->toolTip(), QStringLiteral("Undo remove step"));

        page.steps->undo_btn->click();
        QCOMPARE(steps, THREE_STEPS);
        QCOMPARE(page.steps->action_list->count(), 3);
        QCOMPARE(page.steps->action_list->currentRow(), 1);
        // Back at the state that was loaded: nothing is unsaved.
        QVERIFY(!window.session().dirty());
        QVERIFY(page.unsaved->text().isEmpty());

        page.steps->redo_btn->click();
        QCOMPARE(summaries_of(steps), summaries_of({THREE_STEPS[0], THREE_STEPS[2]}));
        QVERIFY(window.session().dirty());

        // The platform's keys do the same while the editor is shown.
        window.show();
        page.open_advanced();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page.steps->action_list->setFocus();
        QTest::keySequence(&window, QKeySequence::Undo);
        QCOMPARE(steps, THREE_STEPS);
        QTest::keySequence(&window, QKeySequence::Redo);
        QCOMPARE(steps.size(), std::size_t{2});
    }

    void every_kind_of_edit_is_undone_in_reverse_order() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        open_with_steps(scripted, THREE_STEPS);
        std::vector<Action>& steps = window.session().actions;

        scripted.dialogs->dialog_scripts.push_back([](QDialog& dialog) {
            auto& step_dialog = dynamic_cast<ui::ActionDialog&>(dialog);
            step_dialog.select_kind("sort");
            step_dialog.save_button->click();
            return dialog.result();
        });
        page.steps->add_btn->click();
        QCOMPARE(steps.back(), step("sort", R"({"column":"Region","ascending":true})"));
        page.steps->action_list->setCurrentRow(3);
        page.steps->up_btn->click();
        QCOMPARE(steps[2].type, std::string("sort"));
        scripted.dialogs->dialog_scripts.push_back([](QDialog& dialog) {
            auto& step_dialog = dynamic_cast<ui::ActionDialog&>(dialog);
            step_dialog.select_kind("remove_empty_rows");
            step_dialog.save_button->click();
            return dialog.result();
        });
        page.steps->action_list->setCurrentRow(0);
        page.steps->edit_btn->click();
        QCOMPARE(page.steps->history->count(), 3);

        page.steps->undo_btn->click();  // the edit
        QCOMPARE(steps[0], THREE_STEPS[0]);
        QCOMPARE(page.steps->action_list->currentRow(), 0);
        page.steps->undo_btn->click();  // the move
        QCOMPARE(steps[3].type, std::string("sort"));
        QCOMPARE(page.steps->action_list->currentRow(), 3);
        page.steps->undo_btn->click();  // the addition
        QCOMPARE(steps, THREE_STEPS);
        QVERIFY(!window.session().dirty());
        page.steps->undo_btn->click();  // nothing left to undo
        QCOMPARE(steps, THREE_STEPS);
    }

    void a_new_file_or_automation_starts_a_new_history() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        open_with_steps(scripted, THREE_STEPS);
        page.steps->action_list->setCurrentRow(0);
        page.steps->remove_btn->click();
        QVERIFY(window.session().dirty());

        scripted.dialogs->open_file_answers.push_back(orders_);
        page.file_bar->choose_file_btn->click();
        QCOMPARE(page.steps->history->count(), 0);
        QCOMPARE(window.session().actions.size(), std::size_t{2});
        // The changes made before are still unsaved, so no undo can reach a saved state now.
        page.steps->action_list->setCurrentRow(0);
        page.steps->remove_btn->click();
        page.steps->undo_btn->click();
        QVERIFY(window.session().dirty());

        window.session().set_workflows({Workflow{"Monthly", THREE_STEPS, "steps", SettingValue::object()}});
        page.workflow_combo->setCurrentIndex(1);
        QCOMPARE(page.steps->history->count(), 0);
        QVERIFY(!window.session().dirty());
    }

    void a_preview_after_step_one_of_three_shows_that_table_only() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        open_with_steps(scripted, THREE_STEPS);
        page.advanced_run->click();
        QCOMPARE(window.session().result()->row_count(), std::size_t{2});
        page.mark_dirty();

        page.steps->action_list->setCurrentRow(0);
        page.preview_btn->click();

        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        QCOMPARE(page.preview->adv_result_model->rowCount(), 5);  // only the empty row is gone
        QCOMPARE(page.preview->advanced_tabs->currentIndex(), 1);
        const QStringList lines = page.preview->adv_summary->text().split(QLatin1Char('\n'));
        QCOMPARE(lines, (QStringList{QStringLiteral("Preview after step 1 of 3"),
                                     QStringLiteral("\u2022 1 empty rows removed")}));
        // The result to save is still the last full run, and the marker is as it was.
        QCOMPARE(window.session().result()->row_count(), std::size_t{2});
        QVERIFY(window.session().dirty());
        QCOMPARE(window.session().actions, THREE_STEPS);

        const QString target = QDir(root_.path()).filePath(QStringLiteral("Saved.csv"));
        scripted.dialogs->save_file_answers.push_back({target, QStringLiteral("CSV (*.csv)")});
        page.preview->save_result_btn->click();
        QCOMPARE(read_table(ui::to_path(target)).row_count(), std::size_t{2});

        // Without a selection the preview does nothing.
        page.steps->action_list->clearSelection();
        page.preview_btn->click();
        QCOMPARE(page.preview->adv_summary->text(), lines.join(QLatin1Char('\n')));
    }

private:
    /// The orders file chosen in the editor and an automation of `actions` loaded, unchanged.
    void open_with_steps(ScriptedWindow& scripted, const std::vector<Action>& actions) {
        scripted.dialogs->open_file_answers.push_back(orders_);
        editor_page(*scripted.window).file_bar->choose_file_btn->click();
        scripted.window->session().set_workflows({Workflow{"Weekly", actions, "steps", SettingValue::object()}});
        editor_page(*scripted.window).workflow_combo->setCurrentIndex(1);
        QCOMPARE(scripted.window->session().actions.size(), actions.size());
        QVERIFY(!scripted.window->session().dirty());
    }

    QTemporaryDir root_;
    QString orders_;
};

QTEST_MAIN(AdvancedHistoryTest)
#include "advanced_history_test.moc"
