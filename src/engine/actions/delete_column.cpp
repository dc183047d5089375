/*
 * Removes the column named by the column parameter, found through require_column, and reports its
 * name.
 */
#include "engine/actions/delete_column.h"

#include "engine/common.h"

namespace loomtide::actions::delete_column {

StepOutcome apply(const Table& table, const SettingValue& params) {
    const std::string name = require_column(table, setting(params, "column"));
    return {table.with_column_removed(*table.find(name)), "Column " + name + " deleted"};
}

}  // namespace loomtide::actions::delete_column
