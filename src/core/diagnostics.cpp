#include "core/diagnostics.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "core/distinct_cells.h"
#include "core/pooled_texts.h"
#include "core/row_hashing.h"
#include "core/text.h"

namespace loomtide {

namespace {

std::int64_t count_empty_rows(const Table& table) {
    const std::size_t rows = table.row_count();
    std::vector<std::uint8_t> empty(rows, 1);
    for (const auto& column : table.columns()) {
        const auto kinds = column->kinds();
        const auto payload = column->payload();
        // Each pooled text is tested once when the column's texts repeat.
        const BigVector<std::uint8_t> pooled = per_pooled_text<std::uint8_t>(*column, is_blank_text);
        for (std::size_t row = 0; row < rows; ++row) {
            if (empty[row] == 0) {
                continue;
            }
            const CellKind kind = kinds[row];
            bool blank = kind == CellKind::missing;
            if (kind == CellKind::text) {
                blank = pooled.empty() ? is_blank_text(column->text_at(row))
                                       : pooled[static_cast<std::uint32_t>(payload[row])] != 0;
            }
            empty[row] = blank ? 1 : 0;
        }
    }
    std::int64_t count = 0;
    for (const auto flag : empty) {
        count += flag;
    }
    return count;
}

std::int64_t count_missing(const Table& table) {
    std::int64_t count = 0;
    for (const auto& column : table.columns()) {
        for (const CellKind kind : column->kinds()) {
            count += kind == CellKind::missing ? 1 : 0;
        }
    }
    return count;
}

bool looks_like_identifier(const std::string& name) {
    const std::string folded = case_fold(name);
    return folded.find("id") != std::string::npos || folded.find("email") != std::string::npos ||
           folded.find("number") != std::string::npos;
}

// Non-missing cells that repeat an earlier non-missing cell of the column.
std::int64_t count_repeated_values(const Column& column, const DistinctCells& cells) {
    std::int64_t present = 0;
    bool any_missing = false;
    for (const CellKind kind : column.kinds()) {
        if (kind == CellKind::missing) {
            any_missing = true;
        } else {
            ++present;
        }
    }
    const auto distinct = static_cast<std::int64_t>(cells.distinct) - (any_missing ? 1 : 0);
    return present - distinct;
}

// Rows that repeat an earlier row in every column. Such a row repeats it in any one column too, so
// when the groups of one column already set most rows apart, only the rows sharing a cell of that
// column with another row are compared whole; otherwise every row is.
std::int64_t count_duplicate_rows(const Table& table, const DistinctCells& one_column) {
    const std::size_t rows = table.row_count();
    RowIndices sharing;
    for (std::size_t row = 0; row < rows; ++row) {
        if (one_column.shared[row] != 0) {
            sharing.push_back(static_cast<std::uint32_t>(row));
        }
    }
    if (sharing.size() * 2 > rows) {
        return static_cast<std::int64_t>(rows - group_rows(table, {}).group_count());
    }
    const Table candidates = table.gather_rows(sharing);
    return static_cast<std::int64_t>(candidates.row_count() - group_rows(candidates, {}).group_count());
}

}  // namespace

std::vector<Finding> inspect_dataframe(const Table& table) {
    std::vector<Finding> findings;
    if (table.row_count() == 0) {
        return findings;
    }
    // The identifier columns' groups serve their own finding and narrow the search for duplicate
    // rows; without an identifier column the first column's groups narrow it.
    std::vector<std::pair<std::size_t, DistinctCells>> identifiers;
    for (std::size_t c = 0; c < table.column_count() && identifiers.size() < 2; ++c) {
        if (looks_like_identifier(table.name(c))) {
            identifiers.emplace_back(c, distinct_cells(*table.column(c)));
        }
    }
    if (const auto count = count_empty_rows(table); count > 0) {
        findings.push_back({"empty_rows", count, "completely empty rows"});
    }
    std::int64_t duplicates = 0;
    if (!identifiers.empty()) {
        duplicates = count_duplicate_rows(table, identifiers.front().second);
    } else if (table.column_count() > 0) {
        duplicates = count_duplicate_rows(table, distinct_cells(*table.column(0)));
    } else {
        duplicates = static_cast<std::int64_t>(table.row_count() - group_rows(table, {}).group_count());
    }
    if (duplicates > 0) {
        findings.push_back({"duplicates", duplicates, "exact duplicate rows"});
    }
    if (const auto count = count_missing(table); count > 0) {
        findings.push_back({"missing", count, "missing values"});
    }
    for (const auto& [c, cells] : identifiers) {
        if (const auto count = count_repeated_values(*table.column(c), cells); count > 0) {
            findings.push_back({"duplicate_identifier", count, "duplicated values in \"" + table.name(c) + "\""});
        }
    }
    return findings;
}

}  // namespace loomtide
