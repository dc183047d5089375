#include "engine/actions/remove_empty_rows.h"

#include <cstdint>
#include <vector>

#include "core/format.h"
#include "core/pooled_texts.h"
#include "core/text.h"

namespace loomtide::actions::remove_empty_rows {

namespace {

// The column with its blank text cells made missing, or nothing when it has none. Its kind is
// settled again from the cells, as for every column whose values are written.
ColumnPtr without_blank_text(const Column& column) {
    if (column.kind() != ColumnKind::text) {
        return nullptr;  // only a text column can hold text cells
    }
    const auto kinds = column.kinds();
    const auto payload = column.payload();
    // Each pooled text is tested once when the column's texts repeat.
    const BigVector<std::uint8_t> pooled = per_pooled_text<std::uint8_t>(column, is_blank_text);
    const auto blank = [&](std::size_t row) {
        return kinds[row] == CellKind::text && (pooled.empty() ? is_blank_text(column.text_at(row))
                                                               : pooled[static_cast<std::uint32_t>(payload[row])] != 0);
    };
    std::size_t first_blank = kinds.size();
    for (std::size_t row = 0; row < kinds.size(); ++row) {
        if (blank(row)) {
            first_blank = row;
            break;
        }
    }
    if (first_blank == kinds.size()) {
        return nullptr;
    }
    ColumnBuilder builder(column.size());
    for (std::size_t row = 0; row < kinds.size(); ++row) {
        if (row >= first_blank && blank(row)) {
            builder.append_missing();
        } else {
            builder.append_from(column, row);
        }
    }
    return builder.finish();
}

}  // namespace

StepOutcome apply(const Table& table, const SettingValue& /*params*/) {
    const std::size_t rows = table.row_count();
    Table normalised = table;
    std::vector<std::uint8_t> empty(rows, 1);
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        if (ColumnPtr replaced = without_blank_text(*table.column(c))) {
            normalised = normalised.with_column_replaced(c, std::move(replaced));
        }
        const auto kinds = normalised.column(c)->kinds();
        for (std::size_t row = 0; row < rows; ++row) {
            empty[row] &= kinds[row] == CellKind::missing ? 1 : 0;
        }
    }
    for (auto& flag : empty) {
        flag ^= 1;  // from "empty" to "keep"
    }
    Table result = normalised.filter_rows(empty);
    const auto removed = static_cast<std::int64_t>(rows - result.row_count());
    return {std::move(result), group_thousands(removed) + " empty rows removed"};
}

}  // namespace loomtide::actions::remove_empty_rows
