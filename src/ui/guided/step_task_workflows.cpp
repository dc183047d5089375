// The three guided tasks that become automations of ordinary steps: each step only under its
// condition, in a fixed order.
#include "ui/guided/step_task_workflows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "ui/guided/template_dialog.h"
#include "ui/widgets/checked_list.h"

namespace loomtide::ui {

namespace {

// Builds a string array with one entry per value, in order. An empty list gives an empty array,
// which remove_duplicates takes as whole rows.
SettingValue text_list(const QStringList& values) {
    SettingValue list = SettingValue::array();
    for (const QString& value : values) {
        list.push_back(value.toStdString());
    }
    return list;
}

std::string text_of(const QString& text) {
    return text.toStdString();
}

// Reads the check box the dialog registered under key.
bool is_on(const TemplateDialog& dialog, const std::string& key) {
    return dialog.field<QCheckBox>(key)->isChecked();
}

// Every automation built here has kind steps, which run_special leaves alone and run_work hands to
// run_steps.
Workflow steps_workflow(std::string name, std::vector<Action> actions) {
    Workflow workflow;
    workflow.name = std::move(name);
    workflow.kind = "steps";
    workflow.actions = std::move(actions);
    return workflow;
}

}  // namespace

// Steps are added in a fixed order: empty rows, duplicates, trim, fill, then case. So trimming
// always runs before filling and before the case change.
Workflow clean_workflow(const TemplateDialog& dialog) {
    std::vector<Action> actions;
    if (is_on(dialog, "empty")) {
        actions.push_back({"remove_empty_rows", SettingValue::object()});
    }
    if (is_on(dialog, "duplicates")) {
        // No column checked compares whole rows.
        const QStringList columns = checked_values(*dialog.field<QListWidget>("duplicate_columns"));
        actions.push_back({"remove_duplicates", {{"columns", text_list(columns)}}});
    }
    // The text columns are read once and shared by trim and case, and both are skipped when none
    // is checked. With both on, two clean_text steps act on the same columns.
    const QStringList text_columns = checked_values(*dialog.field<QListWidget>("text_columns"));
    if (is_on(dialog, "trim") && !text_columns.isEmpty()) {
        actions.push_back({"clean_text", {{"columns", text_list(text_columns)}, {"operation", "trim"}}});
    }
    // Fill has no column check: whatever the combo box shows is sent together with the typed
    // value, even an empty one.
    if (is_on(dialog, "fill")) {
        actions.push_back({"fill_empty",
                           {{"column", text_of(dialog.field<QComboBox>("fill_column")->currentText())},
                            {"value", text_of(dialog.field<QLineEdit>("fill_value")->text())}}});
    }
    if (is_on(dialog, "standardize") && !text_columns.isEmpty()) {
        // The case operation comes from the item's data, not from its shown text.
        const QString operation = dialog.field<QComboBox>("case")->currentData().toString();
        actions.push_back({"clean_text", {{"columns", text_list(text_columns)}, {"operation", text_of(operation)}}});
    }
    // With every box off there is no step, and the check before the run refuses the automation.
    return steps_workflow("Clean my data", std::move(actions));
}

Workflow monthly_workflow(const TemplateDialog& dialog, std::size_t column_count) {
    std::vector<Action> actions;
    if (is_on(dialog, "empty")) {
        actions.push_back({"remove_empty_rows", SettingValue::object()});
    }
    if (is_on(dialog, "duplicates")) {
        // Unlike clean, monthly always removes duplicates over whole rows.
        actions.push_back({"remove_duplicates", {{"columns", SettingValue::array()}}});
    }
    // Keeping every column, or none, is no choice at all and adds no step.
    const QStringList kept = checked_values(*dialog.field<QListWidget>("keep"));
    // For example, with 5 columns, checking 3 adds keep_columns, while checking all 5 or none adds
    // nothing.
    if (!kept.isEmpty() && static_cast<std::size_t>(kept.size()) < column_count) {
        actions.push_back({"keep_columns", {{"columns", text_list(kept)}}});
    }
    const QComboBox& filter_column = *dialog.field<QComboBox>("filter_col");
    // column_chosen decides whether a filter is wanted, and the filter always tests equality with
    // the typed text.
    if (column_chosen(filter_column)) {
        actions.push_back({"filter",
                           {{"column", text_of(filter_column.currentText())},
                            {"condition", "equals"},
                            {"value", text_of(dialog.field<QLineEdit>("filter_value")->text())}}});
    }
    const QComboBox& sort_column = *dialog.field<QComboBox>("sort_col");
    if (column_chosen(sort_column)) {
        // ascending is the opposite of the descending box.
        actions.push_back(
            {"sort", {{"column", text_of(sort_column.currentText())}, {"ascending", !is_on(dialog, "descending")}}});
    }
    return steps_workflow("Monthly report", std::move(actions));
}

Workflow latest_workflow(const TemplateDialog& dialog) {
    // Latest always yields exactly one step. The recent button sets most_recent, and any other
    // choice sends false.
    const bool most_recent = dialog.field<QRadioButton>("recent")->isChecked();
    return steps_workflow("Keep latest records",
                          {{"keep_latest",
                            {{"key", text_of(dialog.field<QComboBox>("key")->currentText())},
                             {"date_column", text_of(dialog.field<QComboBox>("date")->currentText())},
                             {"most_recent", most_recent}}}});
}

}  // namespace loomtide::ui
