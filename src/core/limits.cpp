#include "core/limits.h"

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"

namespace loomtide {

namespace {

// The longest text form of a text column, in code points, stopping early once over the limit.
bool has_overlong_text(const Column& column) {
    // A text of at most MAX_CELL_TEXT bytes cannot hold more code points than that, so a pool
    // without a longer text clears the column at once, however many rows share it.
    if (!column.pool() || column.pool()->longest() <= MAX_CELL_TEXT) {
        return false;
    }
    const auto kinds = column.kinds();
    for (std::size_t row = 0; row < kinds.size(); ++row) {
        if (kinds[row] == CellKind::text) {
            const std::string_view text = column.text_at(row);
            if (text.size() > MAX_CELL_TEXT && codepoint_count(text) > MAX_CELL_TEXT) {
                return true;
            }
        }
        // Numbers, booleans and date-times of a text column are measured by their text form,
        // which is never longer than a few dozen characters.
    }
    return false;
}

}  // namespace

void validate_dataframe_limits(const Table& table, const std::string& context) {
    if (table.row_count() > MAX_ROWS) {
        throw FileReadError("This " + context + " has more than " + group_thousands(MAX_ROWS) +
                            " rows, which exceeds the safe limit.");
    }
    if (table.column_count() > MAX_COLUMNS) {
        throw FileReadError("This " + context + " has more than " + group_thousands(MAX_COLUMNS) +
                            " columns, which exceeds the safe limit.");
    }
    for (const auto& column : table.columns()) {
        if (is_text_column(*column) && has_overlong_text(*column)) {
            throw FileReadError("This " + context + " contains text longer than " + group_thousands(MAX_CELL_TEXT) +
                                " characters in one cell.");
        }
    }
}

void ensure_output_size(const Table& table) {
    try {
        validate_dataframe_limits(table, "result");
    } catch (const FileReadError& error) {
        throw WorkflowError(error.what());
    }
}

}  // namespace loomtide
