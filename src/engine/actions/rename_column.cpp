/*
 * Checks the new name and renames one column in its place, reporting the old and new names.
 */
#include "engine/actions/rename_column.h"

#include "core/errors.h"
#include "core/text.h"
#include "engine/common.h"

namespace loomtide::actions::rename_column {

StepOutcome apply(const Table& table, const SettingValue& params) {
    const std::string name = require_column(table, setting(params, "column"));
    // The new name is trimmed, so " Total " becomes "Total" and a name of only spaces counts as
    // empty.
    const std::string new_name(trim_whitespace(setting_text(params, "new_name")));
    if (new_name.empty()) {
        throw WorkflowError("Rename column needs a new column name.");
    }
    // Renaming a column to its own name is allowed; only another column that already has the new
    // name blocks it.
    if (new_name != name && table.has_column(new_name)) {
        throw WorkflowError("A column named \"" + new_name + "\" already exists.");
    }
    return {table.with_column_renamed(*table.find(name), new_name), name + " renamed to " + new_name};
}

}  // namespace loomtide::actions::rename_column
