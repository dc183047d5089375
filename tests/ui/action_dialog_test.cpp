// The step dialog on its own: the twelve forms built from their descriptions, each form's step,
// stored steps reopened in the form, the one check on "Save step", and the one-line summaries.
#include <functional>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "ui/dialogs/action_dialog.h"
#include "ui/dialogs/action_summary.h"
#include "ui/dialogs/condition_table.h"
#include "ui/dialogs/step_forms.h"
#include "ui/widgets/checked_list.h"
#include "window_harness.h"

using namespace loomtide;

namespace {

// Every dialog is built on these four names, and the tests pick them by index: 1 is Qty, 2 Unit
// Price and 3 Order Date.
const QStringList COLUMNS{QStringLiteral("Region"), QStringLiteral("Qty"), QStringLiteral("Unit Price"),
                          QStringLiteral("Order Date")};

// A stored step as the dialog receives it, built from a type and JSON parameters.
Action step(const char* type, const char* params_json) {
    return Action{type, SettingValue::parse(params_json)};
}

// Widgets are looked up by their parameter key in dialog.fields; qobject_cast gives null when the
// widget is of another class.
QComboBox* combo(ui::ActionDialog& dialog, const char* key) {
    return qobject_cast<QComboBox*>(dialog.fields.at(key));
}
QLineEdit* line(ui::ActionDialog& dialog, const char* key) {
    return qobject_cast<QLineEdit*>(dialog.fields.at(key));
}
QListWidget* list(ui::ActionDialog& dialog, const char* key) {
    return qobject_cast<QListWidget*>(dialog.fields.at(key));
}
ui::ConditionTable* conditions(ui::ActionDialog& dialog) {
    return qobject_cast<ui::ConditionTable*>(dialog.fields.at("conditions"));
}
// Ticks exactly the listed names and unticks every other item, so an empty list clears all ticks.
void tick(QListWidget* entries, const QStringList& names) {
    for (int row = 0; row < entries->count(); ++row) {
        entries->item(row)->setCheckState(names.contains(entries->item(row)->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

/// The form's rows as "label: widget" lines, full-width rows as "| widget".
QStringList rows_of(ui::ActionDialog& dialog) {
    // findChild takes the first QFormLayout under the dialog, and each row is then read through
    // its label, field or spanning item.
    auto* form = dialog.findChild<QFormLayout*>();
    QStringList rows;
    for (int row = 0; row < form->rowCount(); ++row) {
        const auto* label_item = form->itemAt(row, QFormLayout::LabelRole);
        const auto* field_item = form->itemAt(row, QFormLayout::FieldRole);
        const auto* span_item = form->itemAt(row, QFormLayout::SpanningRole);
        // A full-width row has no field item, only a spanning one.
        const QWidget* widget = (field_item ? field_item : span_item)->widget();
        // The namespace prefix is removed, so the dialog's own widgets read as ConditionTable and
        // the like, while Qt classes keep their names.
        QString kind = QString::fromLatin1(widget->metaObject()->className()).remove(QStringLiteral("loomtide::ui::"));
        if (const auto* words = qobject_cast<const QLabel*>(widget)) {
            kind += QStringLiteral(" ") + words->text();
        } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            kind += QStringLiteral(" ") + button->text();
        }
        rows << (label_item ? qobject_cast<QLabel*>(label_item->widget())->text() + QStringLiteral(": ")
                            : QStringLiteral("| ")) +
                    kind;
    }
    return rows;
}

// Type plus the compact JSON of the parameters, so a whole step compares as one string.
QString dumped(const Action& action) {
    return QString::fromStdString(action.type + " " + action.params.dump());
}

}  // namespace

// QtTest runs each private slot as a test in declaration order; root_ and dialogs_ live for the
// whole run.
class ActionDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test and hands the temporary directory to the user-folder setup.
    void initTestCase() { loomtide::testing::isolate_user_folders(root_); }

    void a_new_step_opens_on_the_filter_with_the_captions() {
        // std::nullopt means a new step, which gives the Add something title.
        ui::ActionDialog dialog(COLUMNS, std::nullopt, dialogs_);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add something"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("eyebrow"))->text(), QStringLiteral("ADD A STEP"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("What should happen to your file?"));
        QCOMPARE(dialog.minimumSize(), QSize(620, 520));
        QCOMPARE(dialog.size(), QSize(660, 600));
        QCOMPARE(dialog.save_button->text(), QStringLiteral("Save step"));
        QStringList kinds;
        for (int i = 0; i < dialog.kind_combo->count(); ++i) {
            kinds << dialog.kind_combo->itemText(i);
        }
        // The combo lists twelve kinds in this fixed order, and a new step selects the first.
        QCOMPARE(kinds, (QStringList{"Keep or remove rows", "Remove duplicates", "Remove empty rows", "Delete a column",
                                     "Rename a column", "Sort rows", "Keep selected columns", "Replace values",
                                     "Fill empty values", "Clean text", "Calculate a column", "Keep latest records"}));
        QCOMPARE(dialog.kind_combo->currentText(), QStringLiteral("Keep or remove rows"));

        // The filter: logic, one condition row with the first column and "is", and the add button.
        QCOMPARE(rows_of(dialog),
                 (QStringList{"Keep rows when: QComboBox", "| ConditionTable", "| QPushButton + Add condition"}));
        // Index 0 is AND and index 1 is OR; the filled filter case below picks 1.
        QCOMPARE(combo(dialog, "logic")->itemText(0), QStringLiteral("AND \u2014 all conditions"));
        QCOMPARE(combo(dialog, "logic")->itemText(1), QStringLiteral("OR \u2014 any condition"));
        ui::ConditionTable* table = conditions(dialog);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Value"));
        QCOMPARE(table->column_choice(0)->currentText(), QStringLiteral("Region"));
        QCOMPARE(table->condition_choice(0)->currentText(), QStringLiteral("is"));
        // Ten condition choices; index 5, is at least, is stored as greater_equal.
        QCOMPARE(table->condition_choice(0)->count(), 10);
        QCOMPARE(table->condition_choice(0)->itemText(5), QStringLiteral("is at least"));
        QVERIFY(table->value_field(0)->text().isEmpty());
    }

    // One dialog is reused, so each select_kind call must replace the previous form's rows
    // completely.
    void every_form_has_the_rows_of_its_kind() {
        const std::vector<std::pair<const char*, QStringList>> cases{
            {"remove_duplicates", {"Columns (none = entire row): QListWidget"}},
            {"remove_empty_rows", {"| QLabel Completely empty rows will be removed."}},
            {"delete_column", {"Column: QComboBox"}},
            {"rename_column", {"Column: QComboBox", "New name: QLineEdit"}},
            {"sort", {"Column: QComboBox", "Direction: QComboBox"}},
            {"keep_columns", {"Columns: QListWidget"}},
            {"replace_values", {"Column: QComboBox", "Replace: QLineEdit", "With: QLineEdit", "Match: QComboBox"}},
            {"fill_empty", {"Column: QComboBox", "Use this value: QLineEdit"}},
            {"clean_text", {"Columns: QListWidget", "Change text: QComboBox"}},
            {"calculate_column",
             {"Create column: QLineEdit", "Formula: QLineEdit",
              "| QLabel Use column names, numbers, +, -, *, / and parentheses. Put names with spaces in [brackets]."}},
            {"keep_latest", {"Identify same record using: QComboBox", "Date column: QComboBox", "Keep: QComboBox"}},
        };
        ui::ActionDialog dialog(COLUMNS, std::nullopt, dialogs_);
        for (const auto& [type, rows] : cases) {
            dialog.select_kind(type);
            QCOMPARE(rows_of(dialog), rows);
        }
        dialog.select_kind("calculate_column");
        QCOMPARE(line(dialog, "name")->placeholderText(), QStringLiteral("For example: Total"));
        QCOMPARE(line(dialog, "formula")->placeholderText(), QStringLiteral("Quantity * UnitPrice"));
        dialog.select_kind("clean_text");
        QCOMPARE(list(dialog, "columns")->minimumHeight(), 120);
        // Column items can be ticked but not selected.
        QCOMPARE(list(dialog, "columns")->item(0)->flags(), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }

    void every_form_builds_its_step() {
        // Each case picks a kind, changes some widgets, and gives the parameters action() must
        // return.
        struct Case {
            const char* type;
            std::function<void(ui::ActionDialog&)> fill;
            const char* expected;
        };
        // Leaves the form as built, to check each kind's defaults.
        const auto nothing = [](ui::ActionDialog&) {};
        // Names of new columns and formulas are stored trimmed, while filter values, find, replace
        // and fill values keep their spaces.
        const std::vector<Case> cases{
            {"filter", nothing,
             R"({"logic":"AND","conditions":[{"column":"Region","condition":"equals","value":""}]})"},
            {"filter",
             [](ui::ActionDialog& d) {
                 combo(d, "logic")->setCurrentIndex(1);
                 ui::ConditionTable* table = conditions(d);
                 // Adds a second row, then sets it to Qty, is at least, and a value whose spaces
                 // are kept as typed.
                 table->add_condition();
                 table->column_choice(1)->setCurrentIndex(1);
                 table->condition_choice(1)->setCurrentIndex(5);
                 table->value_field(1)->setText(QStringLiteral(" 10 "));
             },
             R"({"logic":"OR","conditions":[{"column":"Region","condition":"equals","value":""},)"
             R"({"column":"Qty","condition":"greater_equal","value":" 10 "}]})"},
            {"remove_duplicates", nothing, R"({"columns":[]})"},
            {"remove_duplicates",
             [](ui::ActionDialog& d) {
                 // Ticked in reverse order, the columns are still stored in list order.
                 tick(list(d, "columns"), {"Order Date", "Qty"});
             },
             R"({"columns":["Qty","Order Date"]})"},
            {"remove_empty_rows", nothing, "{}"},
            {"delete_column", [](ui::ActionDialog& d) { combo(d, "column")->setCurrentIndex(2); },
             R"({"column":"Unit Price"})"},
            {"rename_column", [](ui::ActionDialog& d) { line(d, "new_name")->setText(QStringLiteral("  Area ")); },
             R"({"column":"Region","new_name":"Area"})"},
            {"sort", nothing, R"({"column":"Region","ascending":true})"},
            {"sort", [](ui::ActionDialog& d) { combo(d, "ascending")->setCurrentIndex(1); },
             R"({"column":"Region","ascending":false})"},
            {"keep_columns", nothing, R"({"columns":["Region","Qty","Unit Price","Order Date"]})"},
            {"keep_columns", [](ui::ActionDialog& d) { tick(list(d, "columns"), {}); }, R"({"columns":[]})"},
            {"replace_values",
             [](ui::ActionDialog& d) {
                 line(d, "find")->setText(QStringLiteral(" N "));
                 line(d, "replace")->setText(QStringLiteral("North "));
                 // Index 1 of Match is contains.
                 combo(d, "mode")->setCurrentIndex(1);
             },
             R"({"column":"Region","find":" N ","replace":"North ","mode":"contains"})"},
            {"replace_values", nothing, R"({"column":"Region","find":"","replace":"","mode":"exact"})"},
            {"fill_empty", [](ui::ActionDialog& d) { line(d, "value")->setText(QStringLiteral(" 0")); },
             R"({"column":"Region","value":" 0"})"},
            {"clean_text", nothing, R"({"columns":["Region","Qty","Unit Price","Order Date"],"operation":"trim"})"},
            {"clean_text",
             [](ui::ActionDialog& d) {
                 tick(list(d, "columns"), {"Region"});
                 // Index 2 of Change text is lowercase, and only Region stays ticked.
                 combo(d, "operation")->setCurrentIndex(2);
             },
             R"({"columns":["Region"],"operation":"lowercase"})"},
            {"calculate_column",
             [](ui::ActionDialog& d) {
                 line(d, "name")->setText(QStringLiteral(" Total "));
                 line(d, "formula")->setText(QStringLiteral(" Qty * [Unit Price] "));
             },
             R"({"name":"Total","formula":"Qty * [Unit Price]"})"},
            {"keep_latest",
             [](ui::ActionDialog& d) {
                 // Index 3 is Order Date; the key stays on its default, the first column, and Keep
                 // index 1 stores most_recent as false.
                 combo(d, "date_column")->setCurrentIndex(3);
                 combo(d, "most_recent")->setCurrentIndex(1);
             },
             R"({"key":"Region","date_column":"Order Date","most_recent":false})"},
        };
        for (const Case& each : cases) {
            // A fresh dialog per case, so no earlier fill leaks into the next.
            ui::ActionDialog dialog(COLUMNS, std::nullopt, dialogs_);
            dialog.select_kind(each.type);
            each.fill(dialog);
            QCOMPARE(dumped(dialog.action()), QString::fromLatin1(each.type) + " " + each.expected);
        }
    }

    // Stored steps are normalized on opening. A single-condition filter becomes a one-row list
    // with AND. Unknown names such as qty, whose case differs from Qty, or between fall back to
    // the row defaults, while the value is kept. In a column list, unknown names are dropped and
    // the rest follow the file's order. titlecase opens as trim and regex as contains, and an
    // absent flag or mode takes its default.
    void stored_steps_reopen_in_their_form() {
        // Opening a stored step and saving it unchanged gives the step in the dialog's own form.
        const std::vector<std::pair<Action, const char*>> cases{
            {step("filter", R"({"logic":"OR","conditions":[{"column":"Qty","condition":"less_than","value":"5"},)"
                            R"({"column":"Region","condition":"not_empty"}]})"),
             R"({"logic":"OR","conditions":[{"column":"Qty","condition":"less_than","value":"5"},)"
             R"({"column":"Region","condition":"not_empty","value":""}]})"},
            // The single-condition form opens as one row and is saved as the list with AND.
            {step("filter", R"({"column":"Qty","condition":"greater_than","value":"3"})"),
             R"({"logic":"AND","conditions":[{"column":"Qty","condition":"greater_than","value":"3"}]})"},
            // An unknown column or condition keeps the row's default.
            {step("filter", R"({"conditions":[{"column":"qty","condition":"between","value":"x"}]})"),
             R"({"logic":"AND","conditions":[{"column":"Region","condition":"equals","value":"x"}]})"},
            {step("remove_duplicates", R"({"columns":["Order Date","Gone","Region"]})"),
             R"({"columns":["Region","Order Date"]})"},
            {step("keep_columns", R"({"columns":["Qty"]})"), R"({"columns":["Qty"]})"},
            {step("clean_text", R"({"columns":["Region"],"operation":"uppercase"})"),
             R"({"columns":["Region"],"operation":"uppercase"})"},
            {step("clean_text", R"({"column":"Qty","operation":"titlecase"})"),
             R"({"columns":["Qty"],"operation":"trim"})"},
            {step("rename_column", R"({"column":"Order Date","new_name":"Date"})"),
             R"({"column":"Order Date","new_name":"Date"})"},
            {step("sort", R"({"column":"Qty","ascending":false})"), R"({"column":"Qty","ascending":false})"},
            {step("sort", R"({"column":"Qty"})"), R"({"column":"Qty","ascending":true})"},
            {step("replace_values", R"({"column":"Qty","find":"a","replace":"b"})"),
             R"({"column":"Qty","find":"a","replace":"b","mode":"exact"})"},
            {step("replace_values", R"({"column":"Qty","find":"a","replace":"b","mode":"regex"})"),
             R"({"column":"Qty","find":"a","replace":"b","mode":"contains"})"},
            // A number stored as the fill value opens as its text and is saved as that text.
            {step("fill_empty", R"({"column":"Qty","value":0})"), R"({"column":"Qty","value":"0"})"},
            {step("fill_empty", R"({"column":"Qty","value":2.5})"), R"({"column":"Qty","value":"2.5"})"},
            {step("fill_empty", R"({"column":"Qty","value":true})"), R"({"column":"Qty","value":"True"})"},
            {step("calculate_column", R"({"name":"Total","formula":"Qty * 2"})"),
             R"({"name":"Total","formula":"Qty * 2"})"},
            {step("keep_latest", R"({"key":"Qty","date_column":"Order Date","most_recent":false})"),
             R"({"key":"Qty","date_column":"Order Date","most_recent":false})"},
            // A column the file lacks opens with the first column, which saving then stores.
            {step("delete_column", R"({"column":"Customer"})"), R"({"column":"Region"})"},
        };
        for (const auto& [stored, expected] : cases) {
            ui::ActionDialog dialog(COLUMNS, stored, dialogs_);
            // Any stored step opens titled Edit step, while the eyebrow keeps its new-step text.
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit step"));
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("eyebrow"))->text(), QStringLiteral("ADD A STEP"));
            QCOMPARE(dumped(dialog.action()), QString::fromStdString(stored.type) + " " + expected);
        }
        // A stored condition with no value still opens as exactly one row.
        ui::ActionDialog single(COLUMNS, step("filter", R"({"column":"Qty","condition":"empty"})"), dialogs_);
        QCOMPARE(conditions(single)->rowCount(), 1);
        ui::ActionDialog fill(COLUMNS, step("fill_empty", R"({"column":"Qty","value":0})"), dialogs_);
        // The stored number 0 shows as the text 0 in the value field.
        QCOMPARE(line(fill, "value")->text(), QStringLiteral("0"));
    }

    void changing_the_kind_discards_the_loaded_settings() {
        ui::ActionDialog dialog(COLUMNS, step("sort", R"({"column":"Qty","ascending":false})"), dialogs_);
        QCOMPARE(combo(dialog, "column")->currentText(), QStringLiteral("Qty"));
        dialog.select_kind("delete_column");
        QCOMPARE(rows_of(dialog), QStringList{"Column: QComboBox"});
        // Switching kinds rebuilds the form, so returning to sort shows its defaults, not the
        // loaded Qty and descending order.
        dialog.select_kind("sort");
        QCOMPARE(dumped(dialog.action()), QStringLiteral(R"(sort {"column":"Region","ascending":true})"));
        // An unknown type opens on the first kind.
        ui::ActionDialog unknown(COLUMNS, step("pivot", "{}"), dialogs_);
        // pivot is not one of the kinds, so the combo stays on index 0.
        QCOMPARE(unknown.kind_combo->currentIndex(), 0);
    }

    void a_calculated_column_needs_a_name_and_a_formula() {
        // A local service starts with no recorded calls, so the counts below belong to this test
        // alone.
        ui::ScriptedDialogService answers;
        ui::ActionDialog dialog(COLUMNS, std::nullopt, answers);
        dialog.select_kind("calculate_column");
        line(dialog, "name")->setText(QStringLiteral("Total"));
        // A formula made only of blank characters counts as empty.
        line(dialog, "formula")->setText(QStringLiteral(" \u3000 "));
        dialog.save_button->click();
        // The warning goes through the service, and the dialog is not accepted.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(answers.calls.size(), std::size_t{1});
        QCOMPARE(answers.calls.front().kind, QStringLiteral("warning"));
        QCOMPARE(answers.calls.front().title, QStringLiteral("Complete this step"));
        QCOMPARE(answers.calls.front().text, QStringLiteral("Enter a column name and formula."));

        line(dialog, "formula")->setText(QStringLiteral("Qty * 2"));
        dialog.save_button->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Still one call: the completed form is accepted without another warning.
        QCOMPARE(answers.calls.size(), std::size_t{1});

        // Every other form is accepted as it is, even one the rules refuse later.
        ui::ActionDialog keep(COLUMNS, std::nullopt, answers);
        keep.select_kind("rename_column");
        // An empty new name passes the save check.
        keep.save_button->click();
        QCOMPARE(keep.result(), int(QDialog::Accepted));
        QCOMPARE(answers.calls.size(), std::size_t{1});
    }

    void summaries_describe_each_step_in_one_line() {
        // Each summary is the kind's caption followed, after a middle dot, by the step's key
        // detail. A filter counts conditions from either stored form, with AND by default. Empty
        // or absent column lists read as all columns. An absent name, formula or date column shows
        // as ?, while an absent column in delete_column leaves nothing after the dot.
        const std::vector<std::pair<Action, QString>> cases{
            {step("filter", R"({"column":"Country","condition":"equals","value":"France"})"),
             "Keep rows \u00b7 1 condition(s), AND"},
            {step("filter", R"({"logic":"OR","conditions":[{"column":"A","condition":"empty"},)"
                            R"({"column":"B","condition":"empty"}]})"),
             "Keep rows \u00b7 2 condition(s), OR"},
            {step("remove_duplicates", R"({"columns":[]})"), "Remove duplicates \u00b7 all columns"},
            {step("remove_duplicates", "{}"), "Remove duplicates \u00b7 all columns"},
            {step("keep_columns", R"({"columns":[]})"), "Keep selected columns \u00b7 all columns"},
            {step("clean_text", R"({"columns":["Region","Qty"],"operation":"trim"})"), "Clean text \u00b7 Region, Qty"},
            {step("clean_text", R"({"column":"Region","operation":"trim"})"), "Clean text \u00b7 Region"},
            {step("remove_empty_rows", "{}"), "Remove empty rows"},
            {step("calculate_column", R"({"name":"Total","formula":"Quantity * UnitPrice"})"),
             "Calculate Total = Quantity * UnitPrice"},
            {step("calculate_column", "{}"), "Calculate ? = ?"},
            {step("keep_latest", R"({"key":"Customer","date_column":"Updated"})"),
             "Keep latest \u00b7 Customer by Updated"},
            {step("keep_latest", R"({"key":"Customer"})"), "Keep latest \u00b7 Customer by ?"},
            {step("sort", R"({"column":"Order Date","ascending":false})"), "Sort rows \u00b7 Order Date"},
            {step("replace_values", R"({"column":"Region"})"), "Replace values \u00b7 Region"},
            {step("delete_column", "{}"), "Delete a column \u00b7 "},
        };
        // action_summary needs only the stored step, so no dialog is built.
        for (const auto& [action, expected] : cases) {
            QCOMPARE(ui::action_summary(action), expected);
        }
    }

    void checked_list_starts_with_the_given_ticks() {
        // Without a tick list, every name starts ticked; each unique_ptr takes ownership of the
        // returned list.
        std::unique_ptr<QListWidget> all(ui::checked_list(COLUMNS));
        QCOMPARE(ui::checked_values(*all), COLUMNS);
        std::unique_ptr<QListWidget> none(ui::checked_list(COLUMNS, QStringList()));
        QVERIFY(ui::checked_values(*none).isEmpty());
        std::unique_ptr<QListWidget> some(ui::checked_list(COLUMNS, QStringList{"Order Date", "Region"}));
        // checked_values follows the list's own order, not the order the ticks were given in.
        QCOMPARE(ui::checked_values(*some), (QStringList{"Region", "Order Date"}));
        QCOMPARE(some->selectionMode(), QAbstractItemView::NoSelection);
    }

private:
    // Temporary directory handed to the user-folder setup; QTemporaryDir removes it when the test
    // object is destroyed.
    QTemporaryDir root_;
    // Shared service for tests that do not inspect its recorded calls.
    ui::ScriptedDialogService dialogs_;
};

// QTEST_MAIN supplies main, which creates the application and runs the slots; the moc include is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ActionDialogTest)
#include "action_dialog_test.moc"
