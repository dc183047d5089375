#include "engine/column_mapping.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/errors.h"
#include "core/formula_syntax.h"
#include "engine/step_columns.h"

namespace loomtide {

namespace {

// Calls `on_name(value)` for every setting that names a column of the file and
// `on_formula(value, reads_file)` for every formula, where `reads_file(name)` tells whether a
// name there means a column of the file. A name that an earlier step makes means that step's
// column from then on, so it is left out.
template <typename Steps, typename OnName, typename OnFormula>
void for_each_file_reference(Steps& actions, OnName&& on_name, OnFormula&& on_formula) {
    std::set<std::string> made;
    const auto reads_file = [&made](const std::string& name) { return !name.empty() && !made.contains(name); };
    for (auto& action : actions) {
        for_each_column_setting(
            action.type, action.params,
            [&](auto& value, ColumnUse) {
                if (reads_file(value.template get_ref<const std::string&>())) {
                    on_name(value);
                }
            },
            [&](auto& formula) { on_formula(formula, reads_file); });
        if (std::string name = column_made_by(action); !name.empty()) {
            made.insert(std::move(name));
        }
    }
}

// The references of a formula that name a column of the file: bracketed names, and bare words
// that are written like a column name. A formula the parser cannot read is taken by its
// bracketed names alone, as the column check takes it.
template <typename ReadsFile>
std::vector<std::string> formula_file_columns(const std::string& text, const ReadsFile& reads_file) {
    std::vector<std::string> names;
    if (const auto references = formula::written_references(text)) {
        for (const formula::WrittenReference& reference : *references) {
            if (reads_file(reference.name) && (reference.bracketed || formula::is_bare_column_name(reference.name))) {
                names.push_back(reference.name);
            }
        }
        return names;
    }
    for (std::string& name : formula::bracketed_names(text)) {
        if (reads_file(name)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// How a formula writes the column `name`: bare where the old name was bare and the new one may
// be, otherwise in brackets, which cannot hold a closing bracket.
std::string written_name(const std::string& name, bool bare) {
    if (bare && formula::is_bare_column_name(name)) {
        return name;
    }
    if (name.find(']') != std::string::npos) {
        throw WorkflowError("The column \"" + name +
                            "\" cannot be used in a calculation, because its name contains \"]\".");
    }
    return "[" + name + "]";
}

template <typename ReadsFile>
std::string renamed_formula(const std::string& text, const ColumnMapping& mapping, const ReadsFile& reads_file) {
    const auto references = formula::written_references(text);
    if (!references) {
        return text;  // not well formed: the definition check of the copy refuses it
    }
    std::string renamed;
    std::size_t copied = 0;
    for (const formula::WrittenReference& reference : *references) {
        const auto target = mapping.find(reference.name);
        if (target == mapping.end() || !reads_file(reference.name) ||
            (!reference.bracketed && !formula::is_bare_column_name(reference.name))) {
            continue;
        }
        renamed.append(text, copied, reference.begin - copied);
        renamed += written_name(target->second, !reference.bracketed);
        copied = reference.end;
    }
    renamed.append(text, copied);
    return renamed;
}

}  // namespace

std::vector<std::string> file_columns_read(const Workflow& workflow) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    const auto add = [&](const std::string& name) {
        if (seen.insert(name).second) {
            names.push_back(name);
        }
    };
    for_each_file_reference(
        workflow.actions, [&](const SettingValue& value) { add(value.get_ref<const std::string&>()); },
        [&](const SettingValue& formula, const auto& reads_file) {
            for (const std::string& name : formula_file_columns(formula.get_ref<const std::string&>(), reads_file)) {
                add(name);
            }
        });
    return names;
}

std::vector<std::string> unmatched_columns(const Workflow& workflow, const std::vector<std::string>& file_columns) {
    const std::set<std::string> present(file_columns.begin(), file_columns.end());
    std::vector<std::string> missing = file_columns_read(workflow);
    std::erase_if(missing, [&](const std::string& name) { return present.contains(name); });
    return missing;
}

void check_column_mapping(const Workflow& workflow, const ColumnMapping& mapping,
                          const std::vector<std::string>& file_columns) {
    const std::vector<std::string> read = file_columns_read(workflow);
    for (const auto& [from, to] : mapping) {
        if (std::find(read.begin(), read.end(), from) == read.end()) {
            throw WorkflowError("This automation does not use a column named \"" + from +
                                "\", so it cannot be matched to another column.");
        }
        if (std::find(file_columns.begin(), file_columns.end(), to) == file_columns.end()) {
            throw MissingColumnError(to, file_columns);
        }
    }
}

Workflow rename_column_references(const Workflow& workflow, const ColumnMapping& mapping) {
    if (workflow.kind != "steps") {
        throw WorkflowError("Only an automation of steps can be matched to other columns.");
    }
    Workflow renamed = workflow;
    for_each_file_reference(
        renamed.actions,
        [&](SettingValue& value) {
            if (const auto target = mapping.find(value.get_ref<const std::string&>()); target != mapping.end()) {
                value = target->second;
            }
        },
        [&](SettingValue& formula, const auto& reads_file) {
            formula = renamed_formula(formula.get_ref<const std::string&>(), mapping, reads_file);
        });
    validate_workflow_definition(renamed);
    return renamed;
}

}  // namespace loomtide
