#pragma once

#include <cstdint>
#include <string>

#include "core/models.h"

// Where a step names the columns it reads: the one walk that the column check, column matching
// and the guesses share, so that they never disagree about what a step uses.
namespace loomtide {

/// How a step uses a column name that it holds.
enum class ColumnUse : std::uint8_t {
    checked,    // a column the step reads, tested by the column check before a run
    unchecked,  // a column the step reads that only the step itself tests (the single "column" of "clean_text")
};

/// Calls `on_name(value, use)` for every text parameter that names a column the step reads, and
/// `on_formula(value)` for the text formula of a calculation, in the order of `required_columns`.
/// New names ("new_name", a calculated column's "name"), values and find texts are never passed.
/// `Params` is `SettingValue` or `const SettingValue`, so the same walk reads and rewrites.
template <typename Params, typename OnName, typename OnFormula>
void for_each_column_setting(const std::string& type, Params& params, OnName&& on_name, OnFormula&& on_formula) {
    if (!params.is_object()) {
        return;
    }
    const auto text = [&](auto& mapping, const char* key, ColumnUse use) {
        if (!mapping.is_object()) {
            return;
        }
        const auto found = mapping.find(key);
        if (found != mapping.end() && found->is_string()) {
            on_name(*found, use);
        }
    };
    const auto list = [&](const char* key) {
        const auto found = params.find(key);
        if (found == params.end() || !found->is_array()) {
            return;
        }
        for (auto& entry : *found) {
            if (entry.is_string()) {
                on_name(entry, ColumnUse::checked);
            }
        }
    };
    if (type == "filter") {
        const auto conditions = params.find("conditions");
        if (conditions != params.end() && !conditions->is_null()) {
            if (conditions->is_array()) {
                for (auto& condition : *conditions) {
                    text(condition, "column", ColumnUse::checked);
                }
            }
        } else {
            text(params, "column", ColumnUse::checked);
        }
    } else if (type == "sort" || type == "fill_empty" || type == "delete_column" || type == "rename_column" ||
               type == "replace_values") {
        text(params, "column", ColumnUse::checked);
    } else if (type == "clean_text") {
        list("columns");
        text(params, "column", ColumnUse::unchecked);
    } else if (type == "keep_columns" || type == "remove_duplicates") {
        list("columns");
    } else if (type == "calculate_column") {
        const auto formula = params.find("formula");
        if (formula != params.end() && formula->is_string()) {
            on_formula(*formula);
        }
    } else if (type == "keep_latest") {
        text(params, "key", ColumnUse::checked);
        text(params, "date_column", ColumnUse::checked);
    }
}

/// The name of the column a step makes, as the step itself takes it (trimmed): a calculated
/// column's "name" or a rename's "new_name"; empty for every other step.
std::string column_made_by(const Action& action);

}  // namespace loomtide
