#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/table.h"

// One-pass grouping of rows by the cell equality of chosen columns: the shared mechanism behind
// duplicate removal, findings, key look-ups, comparisons, splits and summaries.
namespace loomtide {

/// Groups numbered in order of first occurrence.
struct RowGroups {
    BigVector<std::uint32_t> group_of_row;        // one entry per row
    BigVector<std::uint32_t> first_row_of_group;  // one entry per group, ascending

    std::size_t group_count() const noexcept { return first_row_of_group.size(); }
    /// Whether a row repeats an earlier row (it is not the first of its group).
    bool is_repeat(std::size_t row) const noexcept { return first_row_of_group[group_of_row[row]] != row; }
};

/// Groups the rows of `table` whose cells are equal (cells_equal) in every column of `columns`;
/// an empty list of columns means every column. Hashing, never pairwise comparison.
RowGroups group_rows(const Table& table, std::span<const std::size_t> columns);

/// Groups the cells of one column.
RowGroups group_cells(const Column& column);

/// Whether two rows of a column hold equal cells (cells_equal); the same kind and payload (one
/// pooled text, one number) settle it without reading the cells.
bool same_cells(const Column& column, std::size_t a, std::size_t b) noexcept;

/// Looks up rows of another table against the groups of one key column: for each probe cell,
/// the first row of `build` with an equal cell, or -1.
std::vector<std::int64_t> match_rows(const Column& build, const Column& probe);

}  // namespace loomtide
