#include "engine/column_check.h"

#include <set>

#include "core/errors.h"
#include "core/formula_syntax.h"
#include "engine/common.h"
#include "engine/runner.h"
#include "engine/step_columns.h"

namespace loomtide {

namespace {

// The columns one step names, in the order of `required_columns`: the single column of a
// "clean_text" step is tested by the step itself, not here.
void add_step_columns(std::vector<std::string>& names, const Action& action) {
    for_each_column_setting(
        action.type, action.params,
        [&](const SettingValue& name, ColumnUse use) {
            if (use == ColumnUse::checked) {
                names.push_back(name.get<std::string>());
            }
        },
        [&](const SettingValue& formula) {
            for (auto& name : formula::bracketed_names(formula.get_ref<const std::string&>())) {
                names.push_back(std::move(name));
            }
        });
}

// The column names a step leaves behind, from those it was given: a calculated column and a
// rename's new name are added, a rename's old name, a deleted column and the columns that
// "keep_columns" leaves out are gone. A multiset, as a table may hold two columns of one name
// and a step removes only the first.
void apply_step_to_names(std::multiset<std::string>& names, const Action& action) {
    if (action.type == "calculate_column") {
        if (const std::string name = column_made_by(action); !names.contains(name)) {
            names.insert(name);
        }
    } else if (action.type == "rename_column" || action.type == "delete_column") {
        std::vector<std::string> removed;  // the step's "column"
        add_step_columns(removed, action);
        for (const std::string& name : removed) {
            if (const auto found = names.find(name); found != names.end()) {
                names.erase(found);
            }
        }
        if (action.type == "rename_column") {
            names.insert(column_made_by(action));
        }
    } else if (action.type == "keep_columns") {
        std::vector<std::string> kept;  // the step's "columns"
        add_step_columns(kept, action);
        names = std::multiset<std::string>(kept.begin(), kept.end());
    }
}

void drop_empty(std::vector<std::string>& names) {
    std::erase_if(names, [](const std::string& name) { return name.empty(); });
}

}  // namespace

std::vector<std::string> required_columns(const Workflow& workflow) {
    std::vector<std::string> names;
    for (const Action& action : workflow.actions) {
        add_step_columns(names, action);
    }
    drop_empty(names);
    return names;
}

void validate_workflow(const Table& table, const Workflow& workflow) {
    if (workflow.actions.empty()) {
        throw WorkflowError("Add at least one step before running this automation.");
    }
    validate_workflow_definition(workflow);
    for (const Action& action : workflow.actions) {
        if (find_handler(action.type) == nullptr) {
            throw WorkflowError("This automation contains an unsupported step.");
        }
    }
    // Each step is checked against the columns as the steps before it leave them, so a step may
    // use a column an earlier step makes or renames. A missing column is reported with the
    // table's own columns, the ones the user can see in the file.
    std::multiset<std::string> available(table.names().begin(), table.names().end());
    for (const Action& action : workflow.actions) {
        std::vector<std::string> needed;
        add_step_columns(needed, action);
        drop_empty(needed);
        for (const std::string& name : needed) {
            if (!available.contains(name)) {
                throw MissingColumnError(name, table.names());
            }
        }
        apply_step_to_names(available, action);
    }
}

}  // namespace loomtide
