// The advanced editor on the real window: its file and sheet, loading and choosing automations,
// the step buttons and their dirty-flag rules, saving, the run button's rule and the run itself,
// driven headless with scripted dialog answers.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

#include "file_io/export.h"
#include "storage/workflow_store.h"
#include "support/table_builder.h"
#include "ui/dialogs/action_dialog.h"
#include "ui/paths.h"
#include "ui/widgets/data_frame_model.h"
#include "window_harness.h"

using loomtide::testing::ScriptedWindow;
using namespace loomtide;
using namespace loomtide::testing;

namespace {

// Builds one step from its type and JSON settings text; a step with no settings gets the empty
// object, so only the type is needed.
Action step(const char* type, const char* params_json = "{}") {
    return Action{type, SettingValue::parse(params_json)};
}

// Builds an automation from a name and its steps alone; kind and config keep the defaults that
// Workflow gives them.
Workflow steps_automation(const char* name, std::vector<Action> actions) {
    Workflow workflow;
    workflow.name = name;
    workflow.actions = std::move(actions);
    return workflow;
}

// Builds a guided automation of kind "compare" keyed on OrderID, with no steps; choosing it in the
// editor only raises the Simple-mode warning.
Workflow compare_automation(const char* name) {
    Workflow workflow;
    workflow.name = name;
    workflow.kind = "compare";
    workflow.config = SettingValue{{"key", "OrderID"}};
    return workflow;
}

// Collects each row's text in order, so a comparison with a QStringList checks both the wording
// and the order of the steps.
QStringList items_of(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}

// Collects each combo entry's text in order, for the same whole-list comparisons as items_of.
QStringList combo_items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// The marker the editor's unsaved label shows while the session is dirty; the tests compare the
// label against it or against an empty text.
const QString UNSAVED = QStringLiteral("\u25cf Unsaved changes");

}  // namespace

// Each test builds its own ScriptedWindow, so window state never carries over between tests. The
// data files written in initTestCase are shared by all of them, and dialogs are answered from
// queues the tests fill before acting.
class AdvancedEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Points the user folders at root_ first, so settings and stored automations land in the
    // temporary tree rather than in the real profile.
    void initTestCase() {
        isolate_user_folders(root_);
        // The first-launch welcome would take the first scripted dialog once events run.
        QSettings().setValue(QStringLiteral("welcome_0_2_shown"), true);
        // All data files go in a "files" subfolder of the temporary root, kept apart from the
        // isolated user folders.
        folder_ = QDir(root_.path()).filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkpath(folder_));
        orders_ = path(QStringLiteral("Orders.csv"));
        QFile file(orders_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five data rows: one wholly empty and one repeating the first. remove_empty_rows leaves 4
        // and remove_duplicates leaves 3, the count the two-step run checks.
        file.write("Region,Product,Qty\nNorth,Tea,2\nSouth,Tea,1\n,,\nNorth,Coffee,3\nNorth,Tea,2\n");
        file.close();
        // A one-sheet workbook of two columns and two rows; the editor lists its only sheet as
        // "Sheet1".
        const Table sheet = make_table({{"Region", {T("North"), T("South")}}, {"Qty", {I(1), I(2)}}});
        book_ = path(QStringLiteral("Book.xlsx"));
        save_table(sheet, ui::to_path(book_));
        // Sheets "First" (Region, Qty) and "Second" (Customer) let the tests switch sheets and see
        // the columns change.
        two_sheets_ = path(QStringLiteral("Two.xlsx"));
        const Table other = make_table({{"Customer", {T("Ann")}}});
        save_workbook_sheets({{"First", sheet}, {"Second", other}}, ui::to_path(two_sheets_));
    }

    void choosing_a_file_fills_the_sheet_choice_and_preview() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        // Before any file, both the file label and the preview summary show their empty-state
        // texts.
        QCOMPARE(page.file_bar->advanced_file->text(), QStringLiteral("No file loaded"));
        QCOMPARE(page.preview->adv_summary->text(), QStringLiteral("Load a file to begin."));

        open_in_editor(scripted, book_);
        QCOMPARE(page.file_bar->advanced_file->text(), QStringLiteral("Book.xlsx"));
        // A workbook with one sheet lists that sheet, but the choice stays disabled because there
        // is nothing else to pick.
        QCOMPARE(combo_items(page.file_bar->sheet_combo), QStringList{"Sheet1"});
        QVERIFY(!page.file_bar->sheet_combo->isEnabled());
        QCOMPARE(page.preview->adv_original_model->rowCount(), 2);
        // Loading a file selects the original-data tab, index 0.
        QCOMPARE(page.preview->advanced_tabs->currentIndex(), 0);
        // The workspace's own file line is not changed by the editor.
        QCOMPARE(workspace_page(window).file_info->text(), QStringLiteral("No file loaded"));

        // A CSV has no sheets, so the choice is emptied and disabled; the preview shows its three
        // columns.
        open_in_editor(scripted, orders_);
        QVERIFY(page.file_bar->sheet_combo->count() == 0 && !page.file_bar->sheet_combo->isEnabled());
        QCOMPARE(page.preview->adv_original_model->columnCount(), 3);

        open_in_editor(scripted, two_sheets_);
        QCOMPARE(combo_items(page.file_bar->sheet_combo), (QStringList{"First", "Second"}));
        QVERIFY(page.file_bar->sheet_combo->isEnabled());
        // The first sheet loads by default; choosing index 1 reloads the session's table from the
        // second sheet, and the preview follows.
        QCOMPARE(window.session().dataframe->names(), (std::vector<std::string>{"Region", "Qty"}));
        page.file_bar->sheet_combo->setCurrentIndex(1);
        QCOMPARE(window.session().dataframe->names(), std::vector<std::string>{"Customer"});
        QCOMPARE(page.preview->adv_original_model->columnCount(), 1);
        // None of the three loads nor the sheet switch may raise a warning.
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
    }

    // At the smallest window size, the sheet choice must keep its place in the layout, visible and
    // empty, instead of being hidden.
    void the_sheet_choice_is_shown_empty_and_disabled_before_a_file_and_for_a_csv() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_at_minimum_size(window);
        QComboBox& sheets = *page.file_bar->sheet_combo;
        // Visible with a height above zero means the control is still laid out; empty and disabled
        // means there is nothing to choose.
        const auto shown_empty_and_disabled = [&] {
            return sheets.isVisible() && sheets.count() == 0 && !sheets.isEnabled() && sheets.height() > 0;
        };
        QVERIFY(shown_empty_and_disabled());
        open_in_editor(scripted, two_sheets_);
        QVERIFY(sheets.isVisible() && sheets.isEnabled());
        open_in_editor(scripted, orders_);
        QVERIFY(shown_empty_and_disabled());
        // After clearing the data, the editor page is shown again so the check runs on the page as
        // a user would see it.
        window.clear_loaded_data();
        window.show_page(ui::Page::advanced);
        QVERIFY(shown_empty_and_disabled());
    }

    void at_the_smallest_size_the_editor_previews_keep_eight_rows_and_fit_their_columns() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_at_minimum_size(window);
        // 120 characters, well past the forty-character cap on column width checked below.
        const QByteArray note(120, 'n');
        QByteArray text = "Region,Note,Product,Qty\n";
        // 40 rows; every third one (i = 0, 3, …, 39, so 14 rows) has empty Region, Note and
        // Product but still a Qty, which gives fill_empty something to fill.
        for (int i = 0; i < 40; ++i) {
            text += (i % 3 == 0 ? ",,," : "North," + note + ",Tea,") + QByteArray::number(i) + "\n";
        }
        const QString long_file = path(QStringLiteral("Long.csv"));
        write_text(long_file, text);
        open_in_editor(scripted, long_file);
        // One summary line a step, and more lines than the room beside the preview.
        load(window, steps_automation("Weekly",
                                      {step("remove_empty_rows"), step("remove_duplicates"),
                                       step("fill_empty", R"({"column":"Region","value":"None"})"),
                                       step("clean_text", R"({"columns":["Product"],"operation":"uppercase"})"),
                                       step("calculate_column", R"({"name":"Double","formula":"Qty * 2"})"),
                                       step("rename_column", R"({"column":"Double","new_name":"Twice"})"),
                                       step("sort", R"({"column":"Qty","ascending":false})"),
                                       step("filter", R"({"column":"Qty","condition":"greater_than","value":"3"})")}));
        // The events are processed so the run's result and the resized columns are laid out before
        // anything is measured.
        page.advanced_run->click();
        QCoreApplication::processEvents();

        // A finished run enables the result tab, index 1.
        QVERIFY(page.preview->advanced_tabs->isTabEnabled(1));
        // The summary is a heading plus one line for each step, so eight steps give nine lines and
        // at least eight line breaks.
        QVERIFY2(page.preview->adv_summary->text().count(QLatin1Char('\n')) >= 8,
                 qPrintable(page.preview->adv_summary->text()));
        // Both the original tab (0) and the result tab (1) must keep eight whole rows and capped
        // columns.
        for (int tab : {0, 1}) {
            page.preview->advanced_tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            // Each tab's page is its table view; whole_rows_shown counts only rows shown in full.
            auto* view = qobject_cast<QTableView*>(page.preview->advanced_tabs->widget(tab));
            QVERIFY2(whole_rows_shown(*view) >= 8, qPrintable(QString::number(whole_rows_shown(*view))));
            // A column is as wide as its text needs, up to forty characters: the long note is cut there.
            const int forty = view->fontMetrics().averageCharWidth() * 40;
            QVERIFY(columns_fit_their_text(*view, forty));
            // Column 1 is Note in both tables; its 120-character text reaches the cap, so its
            // width is exactly forty average characters.
            QCOMPARE(view->columnWidth(1), forty);
        }
    }

    void a_file_that_cannot_be_read_keeps_the_label_and_leaves_no_table() {
        ScriptedWindow scripted;
        ui::AdvancedPage& page = editor_page(*scripted.window);
        // A good file is loaded first, so there is an earlier label for the failed load to leave
        // in place.
        open_in_editor(scripted, orders_);
        const QString broken = path(QStringLiteral("Broken.xlsx"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Bytes that no workbook reader can open, under an .xlsx name.
        file.write("not a workbook");
        file.close();

        open_in_editor(scripted, broken);
        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        // The failed load raises exactly one warning, titled for an unreadable file.
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("Unable to open this file"));
        // The label keeps the last good file's name, while the session records the failed path,
        // holds no table, and the preview is emptied.
        QCOMPARE(page.file_bar->advanced_file->text(), QStringLiteral("Orders.csv"));
        QVERIFY(!scripted.window->session().dataframe);
        QCOMPARE(ui::to_qstring(*scripted.window->session().file_path), broken);
        QCOMPARE(page.preview->adv_original_model->rowCount(), 0);
    }

    void build_something_for_my_file_starts_with_the_chosen_kind() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        // The queued answers are used in order: the file dialog first, then the kind question,
        // then the step dialog script below.
        scripted.dialogs->open_file_answers.push_back(orders_);
        scripted.dialogs->item_answers.push_back(QStringLiteral("Calculate something"));
        QString kind_shown;
        // Runs when the step dialog opens: it records the preselected kind, fills in name and
        // formula, presses Save, and returns the dialog's result, so the page sees it accepted.
        scripted.dialogs->dialog_scripts.push_back([&](QDialog& dialog) {
            auto& step_dialog = dynamic_cast<ui::ActionDialog&>(dialog);
            kind_shown = step_dialog.kind_combo->currentText();
            qobject_cast<QLineEdit*>(step_dialog.fields.at("name"))->setText(QStringLiteral("Double"));
            qobject_cast<QLineEdit*>(step_dialog.fields.at("formula"))->setText(QStringLiteral("Qty * 2"));
            step_dialog.save_button->click();
            return dialog.result();
        });

        // create_custom asks for a file, then for a first kind, then opens the step dialog for
        // that kind.
        page.create_custom();

        const auto asked = scripted.dialogs->calls_of(QStringLiteral("choose_item"));
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().title, QStringLiteral("Create my own automation"));
        QCOMPARE(asked.front().text, QStringLiteral("What would you like Loomtide to do first?"));
        QCOMPARE(asked.front().items, (QStringList{"Clean data", "Keep or remove rows", "Change columns",
                                                   "Calculate something", "Organize data"}));
        // The answer "Calculate something" preselects the step kind "Calculate a column" in the
        // dialog.
        QCOMPARE(kind_shown, QStringLiteral("Calculate a column"));
        // Page index 2 is the editor, the same index open_advanced leads to.
        QCOMPARE(window.pages->currentIndex(), 2);
        QCOMPARE(page.file_bar->advanced_file->text(), QStringLiteral("Orders.csv"));
        QCOMPARE(items_of(page.steps->action_list), QStringList{"1.  Calculate Double = Qty * 2"});
        // The new step marks the session dirty, and it enables the run button because Orders has a
        // Qty column.
        QVERIFY(window.session().dirty());
        QCOMPARE(page.unsaved->text(), UNSAVED);
        QVERIFY(page.advanced_run->isEnabled());
        // The file was made current through the workspace, which now describes it.
        QVERIFY(workspace_page(window).file_info->text().startsWith(QStringLiteral("Orders.csv")));

        // Cancelling the first step leaves the editor shown with no steps.
        scripted.dialogs->open_file_answers.push_back(orders_);
        scripted.dialogs->item_answers.push_back(QStringLiteral("Clean data"));
        page.create_custom();
        // The earlier step is gone too: each custom automation starts empty rather than adding to
        // the last one.
        QCOMPARE(page.steps->action_list->count(), 0);
        QVERIFY(!page.advanced_run->isEnabled());

        // Cancelling the question keeps the file current and the page where it was.
        window.show_page(ui::Page::home);
        // Only a file answer is queued here, so the kind question goes unanswered; the file still
        // becomes current, and the page stays on home (index 0).
        scripted.dialogs->open_file_answers.push_back(book_);
        page.create_custom();
        QCOMPARE(window.pages->currentIndex(), 0);
        QCOMPARE(ui::to_qstring(*window.session().file_path), book_);
    }

    void steps_need_a_file_before_they_can_be_added_or_edited() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        // With no file loaded, "Weekly" becomes entry 1 after "New automation" and is chosen from
        // there.
        window.session().set_workflows({steps_automation("Weekly", {step("remove_empty_rows")})});
        page.workflow_combo->setCurrentIndex(1);

        page.steps->edit_btn->click();  // nothing selected: nothing happens
        QVERIFY(scripted.dialogs->calls.empty());
        // With a step selected, Edit and then Add each warn once that a file is needed, and
        // neither opens a step dialog.
        page.steps->action_list->setCurrentRow(0);
        page.steps->edit_btn->click();
        page.steps->add_btn->click();
        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{2});
        for (const ui::DialogCall& warning : warnings) {
            QCOMPARE(warning.title, QStringLiteral("Choose a file first"));
            QCOMPARE(warning.text, QStringLiteral("Loomtide needs a file to show its columns."));
        }
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("dialog")).empty());
    }

    void step_buttons_follow_the_selection_and_the_dirty_rules() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        open_in_editor(scripted, orders_);
        // Loading an automation fills in its name and leaves the session clean.
        load(window, steps_automation("Weekly", {step("remove_empty_rows"), step("sort", R"({"column":"Qty"})")}));
        QCOMPARE(page.name_edit->text(), QStringLiteral("Weekly"));
        QVERIFY(!window.session().dirty());

        // Up on the first step, Down on the last and Remove without a selection change nothing.
        page.steps->action_list->setCurrentRow(0);
        page.steps->up_btn->click();
        page.steps->action_list->setCurrentRow(1);
        page.steps->down_btn->click();
        page.steps->action_list->clearSelection();
        page.steps->remove_btn->click();
        // These no-op moves leave the steps, the dirty flag, the label and the undo history all
        // untouched.
        QCOMPARE(window.session().actions.size(), std::size_t{2});
        QVERIFY(!window.session().dirty());
        QVERIFY(page.unsaved->text().isEmpty());
        QCOMPARE(page.steps->history->count(), 0);

        page.steps->action_list->setCurrentRow(0);
        // Down on the first step swaps the two steps, and the selection follows the moved step to
        // row 1.
        page.steps->down_btn->click();
        QCOMPARE(items_of(page.steps->action_list), (QStringList{"1.  Sort rows \u00b7 Qty", "2.  Remove empty rows"}));
        QCOMPARE(page.steps->action_list->currentRow(), 1);
        QVERIFY(window.session().dirty());
        QCOMPARE(page.unsaved->text(), UNSAVED);
        // Still dirty: Up on the first step now leaves it so.
        page.steps->action_list->setCurrentRow(0);
        page.steps->up_btn->click();
        QVERIFY(window.session().dirty());

        // Editing replaces the step at its row and selects it again.
        scripted.dialogs->dialog_scripts.push_back([](QDialog& dialog) {
            auto& step_dialog = dynamic_cast<ui::ActionDialog&>(dialog);
            qobject_cast<QComboBox*>(step_dialog.fields.at("ascending"))->setCurrentIndex(1);
            step_dialog.save_button->click();
            return dialog.result();
        });
        // The window is shown and exposed so that real mouse events reach the list's viewport.
        window.show();
        page.open_advanced();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint first_step = page.steps->action_list->visualItemRect(page.steps->action_list->item(0)).center();
        // The click selects the first step; the double-click opens it in the "Edit step" dialog.
        QTest::mouseClick(page.steps->action_list->viewport(), Qt::LeftButton, {}, first_step);
        QTest::mouseDClick(page.steps->action_list->viewport(), Qt::LeftButton, {}, first_step);
        // The edited step keeps its column and now also carries ascending false.
        QCOMPARE(window.session().actions[0], step("sort", R"({"column":"Qty","ascending":false})"));
        QCOMPARE(page.steps->action_list->currentRow(), 0);
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("dialog")).front().title, QStringLiteral("Edit step"));

        // Typing in the name marks the editor; the program setting it does not.
        load(window, steps_automation("Weekly", {step("remove_empty_rows")}));
        QVERIFY(!window.session().dirty());
        // A real key press in the name field marks the session dirty, while the setText done by
        // load did not.
        QTest::keyClick(page.name_edit, Qt::Key_X);
        QVERIFY(window.session().dirty());
    }

    void a_guided_automation_is_configured_from_the_home_screen() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        window.session().set_workflows(
            {steps_automation("Weekly", {step("remove_empty_rows")}), compare_automation("Compare exports")});
        // The choice lists "New automation" first, then the automations in the order they were
        // set.
        QCOMPARE(combo_items(page.workflow_combo), (QStringList{"New automation", "Weekly", "Compare exports"}));
        page.workflow_combo->setCurrentIndex(1);
        // Marking dirty here shows that the warning path below keeps unsaved edits.
        page.mark_dirty();

        // Choosing the guided automation only warns: the combo stays at index 2, while the editor
        // keeps Weekly's name, its one step and the dirty flag.
        page.workflow_combo->setCurrentIndex(2);
        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("Use Simple mode"));
        QCOMPARE(warnings.front().text, QStringLiteral("This guided automation is configured from the home screen."));
        QCOMPARE(page.workflow_combo->currentIndex(), 2);
        QCOMPARE(page.name_edit->text(), QStringLiteral("Weekly"));
        QCOMPARE(window.session().actions.size(), std::size_t{1});
        QVERIFY(window.session().dirty());

        // Another automation replaces unsaved changes without asking; "New automation" empties.
        page.workflow_combo->setCurrentIndex(1);
        // Choosing a steps automation drops the marked changes and loads it clean.
        QVERIFY(!window.session().dirty());
        QVERIFY(page.unsaved->text().isEmpty());
        page.workflow_combo->setCurrentIndex(0);
        QVERIFY(window.session().actions.empty() && page.name_edit->text().isEmpty());
        // Neither switch asked a question before throwing away changes.
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("question")).size(), std::size_t{0});
    }

    void the_run_button_follows_the_column_check() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        load(window, steps_automation("Weekly", {step("sort", R"({"column":"Qty"})")}));
        QVERIFY(!page.advanced_run->isEnabled());  // no file yet
        open_in_editor(scripted, orders_);
        QVERIFY(page.advanced_run->isEnabled());
        load(window, steps_automation("Weekly", {step("sort", R"({"column":"Amount"})")}));
        QVERIFY(!page.advanced_run->isEnabled());  // a column the file lacks
        // A new name made only of a space counts as an incomplete step.
        load(window, steps_automation("Weekly", {step("rename_column", R"({"column":"Qty","new_name":" "})")}));
        QVERIFY(!page.advanced_run->isEnabled());  // an incomplete step
        // The run button is disabled silently, with no warning, in every case above.
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
    }

    void a_name_of_spaces_runs_into_the_invalid_name_message() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        open_in_editor(scripted, orders_);
        load(window, steps_automation("Weekly", {step("remove_empty_rows")}));
        // The run button's rule does not look at the name, so a name of spaces still leaves it
        // enabled after the explicit update.
        page.name_edit->setText(QStringLiteral("   "));
        page.update_advanced_run();
        QVERIFY(page.advanced_run->isEnabled());
        // The run itself rejects the name with a warning and stores no result.
        page.advanced_run->click();
        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("This automation can't run"));
        QCOMPARE(warnings.front().text, QStringLiteral("A saved workflow has an invalid name."));
        QVERIFY(!window.session().result());

        // Saving under a name of spaces is refused before anything is stored.
        page.save_automation_btn->click();
        // The save refusal is the latest warning, after the run's warning.
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("warning")).back().title,
                 QStringLiteral("Automation incomplete"));
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("warning")).back().text,
                 QStringLiteral("Enter a name and add at least one step."));
    }

    void a_two_step_run_shows_its_result_and_two_bullets() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        open_in_editor(scripted, orders_);
        // An empty name is accepted for running, as the absence of warnings shows.
        load(window, steps_automation("", {step("remove_empty_rows"), step("remove_duplicates")}));
        page.advanced_run->click();

        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        const QStringList lines = page.preview->adv_summary->text().split(QLatin1Char('\n'));
        // The heading plus one bullet for each of the two steps gives 3 lines.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Automation completed"));
        QVERIFY(lines[1].startsWith(QStringLiteral("\u2022 ")) && lines[2].startsWith(QStringLiteral("\u2022 ")));
        QVERIFY(page.preview->advanced_tabs->isTabEnabled(1));
        // A successful run switches the preview to the result tab.
        QCOMPARE(page.preview->advanced_tabs->currentIndex(), 1);
        // 5 data rows, minus the empty one and then the duplicate, leave 3.
        QCOMPARE(page.preview->adv_result_model->rowCount(), 3);
        QCOMPARE(window.session().result()->row_count(), std::size_t{3});
        // The workspace shows nothing of it.
        QCOMPARE(workspace_page(window).summary->text(),
                 QStringLiteral("Your result and a simple summary will appear here."));
        QVERIFY(!workspace_page(window).save_result_btn->isEnabled());

        // A failing run keeps the previous result preview.
        load(window, steps_automation("", {step("filter", R"({"column":"Region","condition":"greater_than",)"
                                                          R"("value":"many"})")}));
        // "greater_than" on the text column Region with "many" fails the run with one warning, and
        // the preview keeps the earlier 3-row result.
        page.advanced_run->click();
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("warning")).size(), std::size_t{1});
        QCOMPARE(page.preview->adv_result_model->rowCount(), 3);
    }

    void saving_replaces_an_automation_of_the_same_name_in_any_case() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        // The store file is written directly, then reloaded, so the choice lists Monthly Compare
        // at 1 and Other at 2.
        WorkflowStore(data_directory() / "workflows.json")
            .save_all({compare_automation("Monthly Compare"), steps_automation("Other", {step("remove_empty_rows")})});
        window.automations().load();
        // Other is a steps automation, so choosing it loads its one step.
        page.workflow_combo->setCurrentIndex(2);
        // The same name as the compare automation, differing only in case and surrounding spaces.
        page.name_edit->setText(QStringLiteral(" MONTHLY compare "));
        page.mark_dirty();

        page.save_automation_btn->click();

        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        const std::vector<Workflow>& saved = window.session().workflows();
        // Two entries, not three: the compare automation is replaced in place. The entry keeps its
        // position, takes the trimmed name and kind "steps", and holds Other's step.
        QCOMPARE(saved.size(), std::size_t{2});
        QCOMPARE(saved[0].name, std::string("MONTHLY compare"));
        QCOMPARE(saved[0].kind, std::string("steps"));
        QCOMPARE(saved[0].actions, std::vector<Action>{step("remove_empty_rows")});
        // The store on disk matches the session's list after saving.
        QCOMPARE(window.session().store.load(), saved);
        QVERIFY(!window.session().dirty());
        QVERIFY(page.unsaved->text().isEmpty());
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Automation saved."));
        // The choice was rebuilt; the editor keeps its name and steps.
        QCOMPARE(page.workflow_combo->currentIndex(), 0);
        QCOMPARE(combo_items(page.workflow_combo), (QStringList{"New automation", "MONTHLY compare", "Other"}));
        QCOMPARE(page.name_edit->text(), QStringLiteral(" MONTHLY compare "));

        // Later edits change only the editor's steps until they are saved.
        page.steps->action_list->setCurrentRow(0);
        // Removing the only step changes just the editor's copy.
        page.steps->remove_btn->click();
        QVERIFY(window.session().dirty());
        // The saved automation still has its one step.
        QCOMPARE(window.session().workflows()[0].actions.size(), std::size_t{1});
        // Undoing back to what was saved clears the marker; undoing past it sets it again.
        page.steps->undo_btn->click();
        QVERIFY(!window.session().dirty());
        QVERIFY(page.unsaved->text().isEmpty());
    }

    void steps_the_rules_refuse_are_not_saved() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        window.session().set_workflows({steps_automation("Weekly", {step("remove_empty_rows")})});
        // The steps are set directly on the session, without the step dialog, so the save check is
        // the first rule that sees the empty new name.
        window.session().actions = {step("rename_column", R"({"column":"Qty","new_name":""})")};
        page.name_edit->setText(QStringLiteral("Broken"));
        page.mark_dirty();

        // The save rules refuse the step: one warning, the list still holds only Weekly, and the
        // editor stays dirty.
        page.save_automation_btn->click();

        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("Unable to save automation"));
        QCOMPARE(warnings.front().text, QStringLiteral("This workflow contains invalid action settings."));
        QCOMPARE(window.session().workflows().size(), std::size_t{1});
        QVERIFY(window.session().dirty());
        QCOMPARE(page.unsaved->text(), UNSAVED);

        // Without steps, or without a name, nothing is tried.
        window.session().actions.clear();
        // With no steps, the save stops at the incomplete-automation warning.
        page.save_automation_btn->click();
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("warning")).back().title,
                 QStringLiteral("Automation incomplete"));
    }

    void leaving_with_unsaved_changes_asks_first() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        load(window, steps_automation("Weekly", {step("remove_empty_rows")}));
        page.open_advanced();
        QCOMPARE(window.pages->currentIndex(), 2);
        page.mark_dirty();

        page.back_btn->click();  // the script answers No
        // Answering No keeps the editor open and dirty after one question.
        QCOMPARE(window.pages->currentIndex(), 2);
        QVERIFY(window.session().dirty());
        const auto asked = scripted.dialogs->calls_of(QStringLiteral("question"));
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().title, QStringLiteral("Unsaved changes"));
        QCOMPARE(asked.front().text, QStringLiteral("Leave without saving your changes?"));

        // Queuing Yes lets the next Back press leave.
        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
        page.back_btn->click();
        // Leaving returns to the home page and clears the dirty flag and its marker.
        QCOMPARE(window.pages->currentIndex(), 0);
        QVERIFY(!window.session().dirty());
        QVERIFY(page.unsaved->text().isEmpty());
        // Reopening shows the loaded automation still in place: leaving only dropped the dirty
        // state.
        page.open_advanced();
        QCOMPARE(page.name_edit->text(), QStringLiteral("Weekly"));
        QCOMPARE(page.steps->action_list->count(), 1);

        // Without changes nothing is asked.
        page.back_btn->click();
        // The count stays at 2, one question from each earlier Back, so this clean exit asked
        // nothing.
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("question")).size(), std::size_t{2});
        QCOMPARE(window.pages->currentIndex(), 0);
    }

    void clearing_loaded_data_empties_the_editor() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& page = editor_page(window);
        open_in_editor(scripted, two_sheets_);
        load(window, steps_automation("Weekly", {step("remove_empty_rows")}));
        page.mark_dirty();
        // Clearing resets the file label, name, marker, sheets, steps and undo history, and leaves
        // only "New automation" in the choice.
        window.clear_loaded_data();
        QCOMPARE(page.file_bar->advanced_file->text(), QStringLiteral("No file loaded"));
        QVERIFY(page.name_edit->text().isEmpty() && page.unsaved->text().isEmpty());
        QCOMPARE(page.file_bar->sheet_combo->count(), 0);
        QCOMPARE(page.steps->action_list->count(), 0);
        QVERIFY(!page.advanced_run->isEnabled());
        QCOMPARE(page.steps->history->count(), 0);
        QCOMPARE(combo_items(page.workflow_combo), QStringList{"New automation"});
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
    }

private:
    // Joins a file name onto the shared data folder.
    QString path(const QString& name) const { return QDir(folder_).filePath(name); }

    /// The editor as a user sees it in the smallest window, with the style applied.
    static ui::AdvancedPage& editor_at_minimum_size(ui::MainWindow& window) {
        // Showing the window at its minimum size applies the style and layout before the editor is
        // measured.
        show_at_minimum_size(window);
        window.show_page(ui::Page::advanced);
        return editor_page(window);
    }

    // Queues the file answer first, so the dialog that the choose-file button opens returns it.
    static void open_in_editor(ScriptedWindow& scripted, const QString& file) {
        scripted.dialogs->open_file_answers.push_back(file);
        editor_page(*scripted.window).file_bar->choose_file_btn->click();
    }

    /// Loads an automation into the editor as the automation choice does.
    static void load(ui::MainWindow& window, const Workflow& workflow) {
        // Replaces the whole automation list with this one, so it sits at index 1 and choosing it
        // loads it the way a user's choice would.
        window.session().set_workflows({workflow});
        editor_page(window).workflow_combo->setCurrentIndex(1);
    }

    // Removed with everything in it when the test object is destroyed; the other fields hold paths
    // beneath it.
    QTemporaryDir root_;
    QString folder_;
    QString orders_;
    QString book_;
    QString two_sheets_;
};

// The moc include is needed because the Q_OBJECT test class is defined in this .cpp file.
QTEST_MAIN(AdvancedEditorTest)
#include "advanced_editor_test.moc"
