#include "engine/column_check.h"

#include "core/errors.h"
#include "core/formula_syntax.h"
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

}  // namespace

std::vector<std::string> required_columns(const Workflow& workflow) {
    std::vector<std::string> names;
    for (const Action& action : workflow.actions) {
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
    std::erase_if(names, [](const std::string& name) { return name.empty(); });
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
    for (const std::string& name : required_columns(workflow)) {
        if (!table.has_column(name)) {
            throw MissingColumnError(name, table.names());
        }
    }
}

}  // namespace loomtide
