#pragma once

#include <string>
#include <vector>

#include <QString>

#include "core/models.h"

// What the step dialog shows for each kind of step: one description per kind, from which the
// dialog builds its form, fills it from a stored step and reads the step back.
namespace loomtide::ui {

/// A step type and its label in the kind list.
struct StepLabel {
    std::string type;
    QString label;
};

/// The twelve step kinds in the order of the kind list.
extern const std::vector<StepLabel> ACTION_LABELS;
/// The label of a step type, or the type itself when it has none.
QString action_label(const std::string& type);

/// A filter condition's key and its label, in the order of the condition list.
struct ConditionLabel {
    std::string key;
    QString label;
};
extern const std::vector<ConditionLabel> CONDITIONS;

/// One entry of a fixed drop-down and the setting it stands for.
struct ChoiceOption {
    QString label;
    SettingValue value;
};

/// The widget a form row holds.
enum class FieldKind {
    column,           ///< a drop-down of the table's columns, the first selected
    checked_columns,  ///< a checkable list of the table's columns
    choice,           ///< a drop-down of fixed options
    text,             ///< a line of text
    note,             ///< a full-width explanation, no setting
    conditions,       ///< the filter's condition table and its "+ Add condition" button, full width
};

/// One row of a step's form. Settings are written in the order of the rows.
struct FieldSpec {
    FieldKind kind = FieldKind::note;
    /// The setting the row edits (empty for a note).
    std::string key;
    /// The row's label (for a note, its text).
    QString label;
    /// checked_columns: whether every column starts ticked.
    bool all_ticked = false;
    /// choice: the options, top to bottom. An absent setting selects the first; a stored one that
    /// matches none selects `fallback`.
    std::vector<ChoiceOption> options;
    int fallback = 0;
    /// text: the placeholder, whether the text is stored trimmed, whether it must not be blank.
    QString placeholder;
    bool trimmed = false;
    bool required = false;
};

/// The form of one step kind.
struct StepForm {
    std::string type;
    std::vector<FieldSpec> fields;
    /// Shown under "Complete this step" when a required text is blank.
    QString incomplete_message;
};

/// The form of a step type; the first kind's form for a type that has none.
const StepForm& step_form(const std::string& type);

}  // namespace loomtide::ui
