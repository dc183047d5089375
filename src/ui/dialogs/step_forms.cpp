/*
 * Holds the fixed data behind the step dialog: the kind labels in list order, the filter condition
 * labels, and one form description per step kind, built on first use. Small builder functions fill
 * a FieldSpec with only the parts its kind uses and leave the rest at their defaults. action_label
 * and step_form both search linearly by type and never fail: an unknown type gets its own name as
 * its label and the first form, "filter", as its form.
 */
#include "ui/dialogs/step_forms.h"

#include <algorithm>

namespace loomtide::ui {

// This order is the order of the kind list. forms() keeps its own list and does not depend on this
// one.
const std::vector<StepLabel> ACTION_LABELS{
    {"filter", QStringLiteral("Keep or remove rows")},
    {"remove_duplicates", QStringLiteral("Remove duplicates")},
    {"remove_empty_rows", QStringLiteral("Remove empty rows")},
    {"delete_column", QStringLiteral("Delete a column")},
    {"rename_column", QStringLiteral("Rename a column")},
    {"sort", QStringLiteral("Sort rows")},
    {"keep_columns", QStringLiteral("Keep selected columns")},
    {"replace_values", QStringLiteral("Replace values")},
    {"fill_empty", QStringLiteral("Fill empty values")},
    {"clean_text", QStringLiteral("Clean text")},
    {"calculate_column", QStringLiteral("Calculate a column")},
    {"keep_latest", QStringLiteral("Keep latest records")},
};

// The key is what a stored condition holds, and the label is only displayed. The first entry,
// "equals", is what a new condition row starts on.
const std::vector<ConditionLabel> CONDITIONS{
    {"equals", QStringLiteral("is")},
    {"not_equals", QStringLiteral("is not")},
    {"contains", QStringLiteral("contains")},
    {"does_not_contain", QStringLiteral("does not contain")},
    {"greater_than", QStringLiteral("is greater than")},
    {"greater_equal", QStringLiteral("is at least")},
    {"less_than", QStringLiteral("is less than")},
    {"less_equal", QStringLiteral("is at most")},
    {"empty", QStringLiteral("is empty")},
    {"not_empty", QStringLiteral("is not empty")},
};

QString action_label(const std::string& type) {
    const auto found = std::find_if(ACTION_LABELS.begin(), ACTION_LABELS.end(),
                                    [&](const StepLabel& kind) { return kind.type == type; });
    // For example, "sort" gives "Sort rows", while an unknown "pivot" comes back as "pivot".
    return found == ACTION_LABELS.end() ? QString::fromStdString(type) : found->label;
}

namespace {

FieldSpec field_of(FieldKind kind, const char* key, const char* label) {
    FieldSpec field;
    field.kind = kind;
    field.key = key;
    field.label = QString::fromUtf8(label);
    return field;
}

FieldSpec column(const char* key, const char* label) {
    return field_of(FieldKind::column, key, label);
}

// Every checked-columns field edits the same "columns" setting, whatever its label.
FieldSpec checked_columns(const char* label, bool all_ticked) {
    FieldSpec field = field_of(FieldKind::checked_columns, "columns", label);
    field.all_ticked = all_ticked;
    return field;
}

// `fallback` is the option used for a stored value that matches no option. replace_values passes
// 1, so an unrecognised mode reads as "Contains".
FieldSpec choice(const char* key, const char* label, std::vector<ChoiceOption> options, int fallback = 0) {
    FieldSpec field = field_of(FieldKind::choice, key, label);
    field.options = std::move(options);
    field.fallback = fallback;
    return field;
}

// `trimmed` decides whether surrounding spaces are dropped before the text is stored.
FieldSpec text(const char* key, const char* label, bool trimmed, const char* placeholder = "") {
    FieldSpec field = field_of(FieldKind::text, key, label);
    field.trimmed = trimmed;
    field.placeholder = QString::fromUtf8(placeholder);
    return field;
}

// Required text is always trimmed, so text of only spaces counts as blank.
FieldSpec required_text(const char* key, const char* label, const char* placeholder) {
    FieldSpec field = text(key, label, true, placeholder);
    field.required = true;
    return field;
}

// A note has an empty key and stores no setting; its words travel in the label.
FieldSpec note(const char* words) {
    return field_of(FieldKind::note, "", words);
}

// The label is empty because the condition table is laid out full width, without a label.
FieldSpec condition_table() {
    return field_of(FieldKind::conditions, "conditions", "");
}

// Forms without required text get an empty message; in the list below only calculate_column sets
// one.
StepForm form(const char* type, std::vector<FieldSpec> fields, const char* incomplete_message = "") {
    return {type, std::move(fields), QString::fromUtf8(incomplete_message)};
}

ChoiceOption option(const char* label, SettingValue value) {
    return {QString::fromUtf8(label), std::move(value)};
}

// This function-local static is built once, on the first call, and the same vector is returned
// after that. That keeps the references returned by step_form valid for the rest of the program.
const std::vector<StepForm>& forms() {
    static const std::vector<StepForm> all{
        form("filter", {choice("logic", "Keep rows when",
                               {option("AND \u2014 all conditions", "AND"), option("OR \u2014 any condition", "OR")}),
                        condition_table()}),
        form("remove_duplicates", {checked_columns("Columns (none = entire row)", false)}),
        form("remove_empty_rows", {note("Completely empty rows will be removed.")}),
        form("delete_column", {column("column", "Column")}),
        form("rename_column", {column("column", "Column"), text("new_name", "New name", true)}),
        form("sort", {column("column", "Column"),
                      choice("ascending", "Direction", {option("Ascending", true), option("Descending", false)})}),
        form("keep_columns", {checked_columns("Columns", true)}),
        // A stored mode other than "exact" reads as "Contains"; an absent one as "Exact match".
        form("replace_values",
             {column("column", "Column"), text("find", "Replace", false), text("replace", "With", false),
              choice("mode", "Match", {option("Exact match", "exact"), option("Contains", "contains")}, 1)}),
        // The fill value is always stored as text, also when a number was stored before.
        form("fill_empty", {column("column", "Column"), text("value", "Use this value", false)}),
        form("clean_text", {checked_columns("Columns", true),
                            choice("operation", "Change text",
                                   {option("Remove extra spaces", "trim"), option("UPPERCASE", "uppercase"),
                                    option("lowercase", "lowercase")})}),
        form("calculate_column",
             {required_text("name", "Create column", "For example: Total"),
              required_text("formula", "Formula", "Quantity * UnitPrice"),
              note("Use column names, numbers, +, -, *, / and parentheses. Put names with spaces in [brackets].")},
             "Enter a column name and formula."),
        form("keep_latest", {column("key", "Identify same record using"), column("date_column", "Date column"),
                             choice("most_recent", "Keep", {option("Most recent", true), option("Oldest", false)})}),
    };
    return all;
}

}  // namespace

const StepForm& step_form(const std::string& type) {
    const std::vector<StepForm>& all = forms();
    const auto found = std::find_if(all.begin(), all.end(), [&](const StepForm& each) { return each.type == type; });
    // The first form is the filter form, so step_form("pivot") returns the filter's fields.
    return found == all.end() ? all.front() : *found;
}

}  // namespace loomtide::ui
