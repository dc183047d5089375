/*
 * Splits a table into one table per distinct value of a column, and can stack such split tables
 * back into one. split_data groups the column's cells, caps the group count and collects row
 * numbers per group. It then walks the groups in group_order order, names each with
 * _safe_group_name against one shared set, and gathers its rows. stack_split_groups copies every
 * column into fresh columns, one group after another.
 */
#include "templates/split_data.h"

#include <set>
#include <stdexcept>

#include "core/errors.h"
#include "core/limits.h"
#include "templates/group_order.h"
#include "templates/safe_group_name.h"

namespace loomtide {

std::vector<std::pair<std::string, Table>> split_data(const Table& table, const std::string& column) {
    const auto index = table.find(column);
    if (!index) {
        throw MissingColumnError(column, table.names());
    }
    const Column& values = *table.column(*index);
    // Missing cells form one group of their own; the groups are counted before any is built.
    const RowGroups groups = group_cells(values);
    if (groups.group_count() > MAX_SPLIT_GROUPS) {
        throw WorkflowError("Split would create more than " + std::to_string(MAX_SPLIT_GROUPS) +
                            " files. Filter the data first.");
    }
    const std::vector<RowIndices> rows = rows_by_group(groups);
    std::set<std::string> used_names;
    std::vector<std::pair<std::string, Table>> parts;
    parts.reserve(groups.group_count());
    // used_names is shared across the loop, so uniqueness follows group order: of two names equal
    // without regard to case, the later one gets the suffix.
    for (std::uint32_t group : group_order(values, groups)) {
        std::string name = _safe_group_name(values.cell(groups.first_row_of_group[group]), used_names);
        parts.emplace_back(std::move(name), table.gather_rows(rows[group]));
    }
    return parts;
}

Table stack_split_groups(const std::vector<std::pair<std::string, Table>>& groups) {
    if (groups.empty()) {
        throw std::invalid_argument("no groups to stack");
    }
    const Table& first = groups.front().second;
    std::size_t rows = 0;
    for (const auto& group : groups) {
        rows += group.second.row_count();
    }
    // Every group holds the split table's columns in its order, so they line up by position.
    std::vector<ColumnPtr> columns;
    columns.reserve(first.column_count());
    for (std::size_t c = 0; c < first.column_count(); ++c) {
        ColumnBuilder builder(rows);
        for (const auto& group : groups) {
            const Column& column = *group.second.column(c);
            for (std::size_t row = 0; row < column.size(); ++row) {
                builder.append_from(column, row);
            }
        }
        columns.push_back(builder.finish(first.column(c)->kind()));
    }
    // A table with no columns still keeps its row count.
    if (columns.empty()) {
        return Table(rows);
    }
    return Table(first.names(), std::move(columns));
}

}  // namespace loomtide
