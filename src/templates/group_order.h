#pragma once

#include <cstdint>
#include <vector>

#include "core/row_hashing.h"
#include "core/table.h"

// Groups of equal cells in the order the split and the sales summary show them.
namespace loomtide {

/// The group numbers of `groups` (the groups of `column`'s cells) by ascending cell order of
/// their values, missing last. Values of different kinds go numbers, booleans, date-times, texts.
std::vector<std::uint32_t> group_order(const Column& column, const RowGroups& groups);

/// The rows of every group, in group-number order, each group's rows in table order.
std::vector<RowIndices> rows_by_group(const RowGroups& groups);

}  // namespace loomtide
