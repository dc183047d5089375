/*
 * Replaces values in one column, matching without regard to case, either whole cells or parts of
 * cells. apply first marks and counts each matching non-missing cell. Only when some cell matches
 * does it rebuild the column with ColumnBuilder. Unmatched cells are copied, whole-cell matches
 * become the replacement text, and partial matches are rewritten around each range that
 * find_folded returns.
 */
#include "engine/actions/replace_values.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "engine/common.h"

namespace loomtide::actions::replace_values {

namespace {

// The text form of a non-missing cell, as a view into the pool for text cells.
std::string_view cell_text(const Column& column, std::size_t row, std::string& scratch) {
    // Text cells give a view into the pool; other kinds are formatted into scratch, so that view
    // lasts only until scratch is reused.
    if (column.cell_kind(row) == CellKind::text) {
        return column.text_at(row);
    }
    scratch = text_form(column.cell(row));
    return scratch;
}

}  // namespace

StepOutcome apply(const Table& table, const SettingValue& params) {
    const std::string name = require_column(table, setting(params, "column"));
    const std::size_t position = *table.find(name);
    const std::string find = setting_text(params, "find");
    const std::string replacement = setting_text(params, "replace");
    // mode defaults to exact, and any other value than exact or contains fails the step.
    const std::string mode = setting_text(params, "mode", "exact");
    if (mode != "exact" && mode != "contains") {
        throw WorkflowError("Replace values has an invalid match option.");
    }
    const bool whole_cell = mode == "exact";
    const std::string folded_find = case_fold(find);

    const Column& column = *table.column(position);
    const std::size_t rows = column.size();
    // Decide every cell first; a column with no match is handed on untouched.
    std::vector<std::uint8_t> matched(rows, 0);
    std::int64_t count = 0;
    std::string scratch;
    for (std::size_t row = 0; row < rows; ++row) {
        // Missing cells are never matched, so they stay missing in the result.
        if (column.is_missing(row)) {
            continue;
        }
        const std::string_view text = cell_text(column, row, scratch);
        const bool hit = whole_cell ? folded_equals(text, folded_find) : contains_folded(text, folded_find);
        matched[row] = hit ? 1 : 0;
        count += hit ? 1 : 0;
    }
    const std::string statistics = group_thousands(count) + " values replaced in " + name;
    // With an empty find text in "contains" mode every cell matches, but there is nothing to
    // replace: the cells keep their values.
    if (count == 0 || (!whole_cell && folded_find.empty())) {
        // The same table is returned with the count; in the empty-find contains case the count
        // still includes every non-missing cell.
        return {table, statistics};
    }
    ColumnBuilder builder(rows);
    std::string replaced;
    for (std::size_t row = 0; row < rows; ++row) {
        if (matched[row] == 0) {
            builder.append_from(column, row);
            continue;
        }
        if (whole_cell) {
            // A whole-cell match becomes text whatever its kind was, so a number 5 matched by "5"
            // becomes the replacement text.
            builder.append_text(replacement);
            continue;
        }
        const std::string_view text = cell_text(column, row, scratch);
        replaced.clear();
        std::size_t done = 0;
        // Text between matches is copied and each match is swapped out: "Abcab" with find "ab" and
        // replacement "x" gives "xcx".
        for (const TextRange& range : find_folded(text, folded_find)) {
            replaced.append(text.substr(done, range.begin - done));
            replaced.append(replacement);
            done = range.end;
        }
        // The tail after the last match is appended.
        replaced.append(text.substr(done));
        builder.append_text(replaced);
    }
    return {table.with_column_replaced(position, builder.finish()), statistics};
}

}  // namespace loomtide::actions::replace_values
