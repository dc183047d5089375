#pragma once

#include <cstddef>
#include <cstdint>

#include "core/table.h"

// Telling apart the cells of one column when only how many differ, and which rows repeat, matter:
// the quick look at a freshly opened file counts repeated identifiers this way.
namespace loomtide {

/// How many groups of equal cells (cells_equal) a column holds, missing cells forming one, and
/// per row whether another row holds an equal cell.
struct DistinctCells {
    std::size_t distinct = 0;
    BigVector<std::uint8_t> shared;  // one entry per row, 1 when the cell repeats elsewhere
};

/// Whole numbers within a span of a few times the row count (order and customer numbers) are
/// told apart by a bit per possible value; other columns by hash in partitions of about a
/// thousand rows, each small enough to stay in cache, with every match checked cell by cell.
DistinctCells distinct_cells(const Column& column);

}  // namespace loomtide
