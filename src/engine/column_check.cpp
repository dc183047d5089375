#include "engine/column_check.h"

#include <set>

#include "core/errors.h"
#include "core/formula_syntax.h"
#include "core/text.h"
#include "engine/common.h"
#include "engine/runner.h"

namespace loomtide {

namespace {

void add_text(std::vector<std::string>& out, const SettingValue& params, const char* key) {
    if (params.is_object()) {
        const auto found = params.find(key);
        if (found != params.end() && found->is_string()) {
            out.push_back(found->get<std::string>());
        }
    }
}

void add_list(std::vector<std::string>& out, const SettingValue& params, const char* key) {
    if (!params.is_object()) {
        return;
    }
    const auto found = params.find(key);
    if (found == params.end() || !found->is_array()) {
        return;
    }
    for (const auto& entry : *found) {
        if (entry.is_string()) {
            out.push_back(entry.get<std::string>());
        }
    }
}

// The columns one step names, in the order of `required_columns`.
void add_step_columns(std::vector<std::string>& names, const Action& action) {
    const SettingValue& params = action.params;
    const std::string& type = action.type;
    if (type == "filter") {
        const auto conditions = params.is_object() ? params.find("conditions") : params.end();
        if (params.is_object() && conditions != params.end() && !conditions->is_null()) {
            if (conditions->is_array()) {
                for (const auto& condition : *conditions) {
                    add_text(names, condition, "column");
                }
            }
        } else {
            add_text(names, params, "column");
        }
    } else if (type == "sort" || type == "fill_empty" || type == "delete_column" || type == "rename_column" ||
               type == "replace_values") {
        add_text(names, params, "column");
    } else if (type == "clean_text" || type == "keep_columns" || type == "remove_duplicates") {
        add_list(names, params, "columns");
    } else if (type == "calculate_column") {
        if (params.is_object() && params.contains("formula") && params["formula"].is_string()) {
            for (auto& name : formula::bracketed_names(params["formula"].get_ref<const std::string&>())) {
                names.emplace_back(name);
            }
        }
    } else if (type == "keep_latest") {
        add_text(names, params, "key");
        add_text(names, params, "date_column");
    }
}

// The new names as the steps themselves take them: a calculated column's "name" when it is
// text, a rename's "new_name" turned into text; both trimmed.
std::string calculated_name(const SettingValue& params) {
    std::vector<std::string> found;
    add_text(found, params, "name");
    return found.empty() ? std::string() : std::string(trim_whitespace(found.front()));
}

std::string renamed_to(const SettingValue& params) {
    return std::string(trim_whitespace(setting_text(params, "new_name")));
}

// The column names a step leaves behind, from those it was given: a calculated column and a
// rename's new name are added, a rename's old name, a deleted column and the columns that
// "keep_columns" leaves out are gone. A multiset, as a table may hold two columns of one name
// and a step removes only the first.
void apply_step_to_names(std::multiset<std::string>& names, const Action& action) {
    const SettingValue& params = action.params;
    if (action.type == "calculate_column") {
        if (const std::string name = calculated_name(params); !names.contains(name)) {
            names.insert(name);
        }
    } else if (action.type == "rename_column" || action.type == "delete_column") {
        std::vector<std::string> removed;
        add_text(removed, params, "column");
        for (const std::string& name : removed) {
            if (const auto found = names.find(name); found != names.end()) {
                names.erase(found);
            }
        }
        if (action.type == "rename_column") {
            names.insert(renamed_to(params));
        }
    } else if (action.type == "keep_columns") {
        std::vector<std::string> kept;
        add_list(kept, params, "columns");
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
