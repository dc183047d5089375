/*
 * Orders the groups of a column's equal cells by their values and lists the rows of each group.
 * group_order sorts group numbers by comparing each group's first-row cell. rows_by_group sorts
 * row numbers into buckets by the group each row belongs to. Both read the same RowGroups.
 */
#include "templates/group_order.h"

#include <algorithm>
#include <numeric>

#include "core/cell_ops.h"

namespace loomtide {

std::vector<std::uint32_t> group_order(const Column& column, const RowGroups& groups) {
    std::vector<std::uint32_t> order(groups.group_count());
    std::iota(order.begin(), order.end(), 0u);
    // The stable sort keeps groups whose first cells compare neither before nor after each other
    // in group-number order.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return cell_order_before(column.cell(groups.first_row_of_group[a]), column.cell(groups.first_row_of_group[b]),
                                 true);
    });
    return order;
}

std::vector<RowIndices> rows_by_group(const RowGroups& groups) {
    // Counting first lets each group's vector be reserved at its exact size before it is filled.
    std::vector<std::uint32_t> sizes(groups.group_count(), 0);
    for (std::uint32_t group : groups.group_of_row) {
        ++sizes[group];
    }
    std::vector<RowIndices> rows(groups.group_count());
    for (std::size_t g = 0; g < rows.size(); ++g) {
        rows[g].reserve(sizes[g]);
    }
    for (std::size_t row = 0; row < groups.group_of_row.size(); ++row) {
        rows[groups.group_of_row[row]].push_back(static_cast<std::uint32_t>(row));
    }
    return rows;
}

}  // namespace loomtide
