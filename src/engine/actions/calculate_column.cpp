/*
 * Reads the name and formula parameters with white space trimmed. Rejects an empty one, or a
 * formula of more than MAX_FORMULA_LENGTH code points. Then evaluates the formula against the
 * whole table and puts the result at the position of the column with that name, or appends it when
 * no column has that name.
 */
#include "engine/actions/calculate_column.h"

#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/limits.h"
#include "core/text.h"
#include "engine/formula.h"

namespace loomtide::actions::calculate_column {
namespace {

// A text parameter with white space removed at both ends; empty when absent or not text.
std::string trimmed_text(const SettingValue& params, std::string_view key) {
    // Parameters that are not an object, or a missing key, give empty text, which apply rejects.
    if (!params.is_object()) {
        return {};
    }
    const auto found = params.find(key);
    if (found == params.end() || !found->is_string()) {
        return {};
    }
    return std::string(trim_whitespace(found->get_ref<const std::string&>()));
}

}  // namespace

StepOutcome apply(const Table& table, const SettingValue& params) {
    const std::string name = trimmed_text(params, "name");
    const std::string formula = trimmed_text(params, "formula");
    if (name.empty() || formula.empty()) {
        throw WorkflowError("A calculated column needs a name and formula.");
    }
    // Counts code points, so a formula with accented letters is measured by its characters, not
    // its UTF-8 bytes.
    if (codepoint_count(formula) > MAX_FORMULA_LENGTH) {
        throw WorkflowError("This formula is longer than the safe limit.");
    }
    ColumnPtr values = formula::evaluate_formula(table, formula);
    const auto existing = table.find(name);
    Table result = existing ? table.with_column_replaced(*existing, std::move(values))
                            : table.with_column_appended(name, std::move(values));
    return {std::move(result), "Calculated column " + name + " created"};
}

}  // namespace loomtide::actions::calculate_column
