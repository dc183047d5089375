#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/table.h"

namespace loomtide {

/// One table per value of `column`, named by _safe_group_name, in ascending cell order of the
/// values with the missing group last; each group keeps all columns and its rows' order.
/// More than MAX_SPLIT_GROUPS groups are refused before any group is built.
std::vector<std::pair<std::string, Table>> split_data(const Table& table, const std::string& column);

/// The groups of a split stacked again in group order, rows numbered afresh: the preview of a
/// whole split. A split without groups has nothing to stack and raises std::invalid_argument.
Table stack_split_groups(const std::vector<std::pair<std::string, Table>>& groups);

}  // namespace loomtide
