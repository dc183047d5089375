/*
 * The filter step builds one 0/1 mask per condition and joins them row by row with AND or OR, then
 * keeps the rows whose joined mask is 1. apply gathers the settings into a list of condition
 * mappings, and _condition_mask resolves each one's column and routes it by condition. The four
 * ordering conditions go to numeric_mask, empty and not_empty to an is_blank test, and the rest to
 * text_mask. Text conditions compare display text against the case-folded value, using a per-pool
 * table for pooled text cells and display_view for other cells. Numeric conditions compare each
 * cell of the column's numeric reading with the parsed value.
 */
#include "engine/actions/filter_rows.h"

#include <charconv>
#include <cmath>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/pooled_texts.h"
#include "core/text.h"
#include "engine/common.h"

namespace loomtide::actions::filter_rows {

namespace {

// The ten conditions a filter can name; condition_named maps their setting spellings to them one
// to one.
enum class Condition {
    equals,
    not_equals,
    contains,
    does_not_contain,
    greater_than,
    greater_equal,
    less_than,
    less_equal,
    empty,
    not_empty,
};

// A linear scan with an exact, case-sensitive match, so "Equals" gives nothing and _condition_mask
// reports an invalid condition.
std::optional<Condition> condition_named(const std::string& name) {
    static const std::pair<const char*, Condition> names[] = {
        {"equals", Condition::equals},
        {"not_equals", Condition::not_equals},
        {"contains", Condition::contains},
        {"does_not_contain", Condition::does_not_contain},
        {"greater_than", Condition::greater_than},
        {"greater_equal", Condition::greater_equal},
        {"less_than", Condition::less_than},
        {"less_equal", Condition::less_equal},
        {"empty", Condition::empty},
        {"not_empty", Condition::not_empty},
    };
    for (const auto& [text, condition] : names) {
        if (name == text) {
            return condition;
        }
    }
    return std::nullopt;
}

// The digits of a whole, finite double, exactly (1e20 gives 100000000000000000000).
std::string whole_digits(double value) {
    if (value == 0.0) {
        return "0";  // also for -0.0
    }
    // 400 bytes exceeds the widest fixed form of a finite double (about 309 digits plus a sign),
    // so to_chars has room for any value.
    char buffer[400];
    // Precision 0 in fixed notation writes no point and no fraction, and callers pass only whole
    // values, so nothing is rounded.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr);
}

// The display text of a cell without building a string when it is a text cell: the view
// points into the column's pool. `scratch` holds the text of other kinds.
std::optional<std::string_view> display_view(const Column& column, std::size_t row, std::string& scratch) {
    switch (column.cell_kind(row)) {
        case CellKind::missing:
            return std::nullopt;
        case CellKind::text:
            // Text cells are trimmed as views into the pool, so no string is built for them.
            return trim_whitespace(column.text_at(row));
        default: {
            auto value = display_value(column.cell(row));
            // The returned view points into scratch, so it is valid only until the next call that
            // reuses the same scratch.
            scratch = std::move(*value);
            return std::string_view(scratch);
        }
    }
}

std::vector<std::uint8_t> text_mask(const Column& column, Condition condition, const std::string& value) {
    const std::size_t rows = column.size();
    std::vector<std::uint8_t> mask(rows, 0);
    // The value is folded once here rather than once per cell.
    const std::string folded_value = case_fold(value);
    const auto hit = [&](std::string_view text) -> std::uint8_t {
        switch (condition) {
            case Condition::equals:
                return folded_equals(text, folded_value) ? 1 : 0;
            case Condition::not_equals:
                return folded_equals(text, folded_value) ? 0 : 1;
            case Condition::contains:
                return contains_folded(text, folded_value) ? 1 : 0;
            case Condition::does_not_contain:
                return contains_folded(text, folded_value) ? 0 : 1;
            default:
                return 0;
        }
    };
    // Each pooled text is tested once when the column's texts repeat.
    const BigVector<std::uint8_t> pooled =
        per_pooled_text<std::uint8_t>(column, [&](std::string_view text) { return hit(trim_whitespace(text)); });
    const auto kinds = column.kinds();
    const auto payload = column.payload();
    std::string scratch;
    for (std::size_t row = 0; row < rows; ++row) {
        // An empty pooled table means no per-pool answers exist, so every row takes the per-cell
        // path below. Otherwise a text cell's payload indexes the pool.
        if (kinds[row] == CellKind::text && !pooled.empty()) {
            mask[row] = pooled[static_cast<std::uint32_t>(payload[row])];
            continue;
        }
        // Non-text cells are tested through their display text, so a real 3.0 is tested as "3".
        const auto text = display_view(column, row, scratch);
        // A missing cell meets only "does not contain".
        mask[row] = text ? hit(*text) : (condition == Condition::does_not_contain ? 1 : 0);
    }
    return mask;
}

std::vector<std::uint8_t> numeric_mask(const Column& column, Condition condition, const std::string& value) {
    // The value must parse as a number even when the column holds none, so "abc" fails the whole
    // step.
    const auto number = parse_decimal(value);
    if (!number) {
        throw WorkflowError("The filter value \"" + value + "\" must be a number.");
    }
    // When parse_decimal marks the value integral, the bound is an integer, so integer cells
    // compare exactly against it.
    const CellRef bound = number->integral ? CellRef::integer(number->integer) : CellRef::real(number->value);
    // Cells are compared through the column's numeric reading, and the mask takes its size from
    // that reading.
    const ColumnPtr reading = numeric_reading(column);
    std::vector<std::uint8_t> mask(reading->size(), 0);
    for (std::size_t row = 0; row < reading->size(); ++row) {
        const CellRef cell = reading->cell(row);
        // Missing cells in the reading stay 0, so they never meet an ordering condition.
        if (cell.is_missing()) {
            continue;
        }
        // Only the sign of the result is used: negative means the cell orders before the bound,
        // zero means equal.
        const int order = compare_cells(cell, bound);
        bool hit = false;
        switch (condition) {
            case Condition::greater_than:
                hit = order > 0;
                break;
            case Condition::greater_equal:
                hit = order >= 0;
                break;
            case Condition::less_than:
                hit = order < 0;
                break;
            case Condition::less_equal:
                hit = order <= 0;
                break;
            default:
                break;
        }
        mask[row] = hit ? 1 : 0;
    }
    return mask;
}

}  // namespace

std::optional<std::string> display_value(const CellRef& cell) {
    switch (cell.kind()) {
        case CellKind::missing:
            return std::nullopt;
        case CellKind::real: {
            const double value = cell.as_real();
            // Only finite whole reals get exact digits, so 1e20 is written out in full. Fractions
            // and infinities fall through to text_form.
            if (std::isfinite(value) && value == std::trunc(value)) {
                return whole_digits(value);
            }
            return text_form(cell);
        }
        case CellKind::text:
            return std::string(trim_whitespace(cell.as_text()));
        default:
            return std::string(trim_whitespace(text_form(cell)));
    }
}

std::vector<std::uint8_t> _condition_mask(const Table& table, const SettingValue& condition) {
    const std::string name = require_column(table, setting(condition, "column"));
    // Dereferencing find is valid because require_column has already resolved this name to a
    // column of the table.
    const Column& column = *table.column(*table.find(name));
    const std::string value = setting_text(condition, "value");
    const auto kind = condition_named(setting_text(condition, "condition"));
    if (!kind) {
        throw WorkflowError("A filter has an invalid condition.");
    }
    switch (*kind) {
        case Condition::greater_than:
        case Condition::greater_equal:
        case Condition::less_than:
        case Condition::less_equal:
            return numeric_mask(column, *kind, value);
        case Condition::empty:
        case Condition::not_empty: {
            std::vector<std::uint8_t> mask(column.size(), 0);
            const bool want_empty = *kind == Condition::empty;
            for (std::size_t row = 0; row < column.size(); ++row) {
                // empty and not_empty need no value setting. A cell that is_blank accepts is kept
                // by empty and dropped by not_empty.
                mask[row] = is_blank(column.cell(row)) == want_empty ? 1 : 0;
            }
            return mask;
        }
        default:
            return text_mask(column, *kind, value);
    }
}

StepOutcome apply(const Table& table, const SettingValue& params) {
    std::vector<SettingValue> conditions;
    // A non-null "conditions" selects the list form. Otherwise column, condition and value are
    // read from the top level as one condition.
    const bool list_form = params.is_object() && params.contains("conditions") && !params["conditions"].is_null();
    if (list_form) {
        const SettingValue& listed = params["conditions"];
        // A "conditions" that is not an array leaves the list empty and so reaches the error
        // below.
        if (listed.is_array()) {
            conditions.assign(listed.begin(), listed.end());
        }
    } else {
        // Only keys that are present are copied, so an absent key stays absent for _condition_mask
        // to report.
        SettingValue single = SettingValue::object();
        for (const char* key : {"column", "condition", "value"}) {
            if (params.is_object() && params.contains(key)) {
                single[key] = params[key];
            }
        }
        conditions.push_back(std::move(single));
    }
    if (conditions.empty()) {
        throw WorkflowError("Add at least one filter condition.");
    }
    // logic defaults to AND and is upper-cased first, so "or" is accepted.
    const std::string logic = to_upper(setting_text(params, "logic", "AND"));
    if (logic != "AND" && logic != "OR") {
        throw WorkflowError("A filter must use AND or OR between conditions.");
    }
    // Every condition is evaluated before combining, so a faulty later condition fails the step.
    std::vector<std::vector<std::uint8_t>> masks;
    masks.reserve(conditions.size());
    for (const auto& condition : conditions) {
        masks.push_back(_condition_mask(table, condition));
    }
    // masks cannot be empty because conditions was checked above; the first mask becomes the
    // running result.
    std::vector<std::uint8_t> keep = std::move(masks.front());
    const bool all = logic == "AND";
    for (std::size_t i = 1; i < masks.size(); ++i) {
        for (std::size_t row = 0; row < keep.size(); ++row) {
            // Masks hold only 0 and 1, so & and | act as AND and OR. Masks 1,0,1 and 1,1,0 give
            // 1,0,0 under AND and 1,1,1 under OR.
            keep[row] = all ? (keep[row] & masks[i][row]) : (keep[row] | masks[i][row]);
        }
    }
    Table result = table.filter_rows(keep);
    // The excluded count is the row count before minus the row count after, shown with thousands
    // grouping.
    const auto excluded = static_cast<std::int64_t>(table.row_count() - result.row_count());
    return {std::move(result), group_thousands(excluded) + " rows excluded by filters"};
}

}  // namespace loomtide::actions::filter_rows
