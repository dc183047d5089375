#include "core/row_hashing.h"

#include <bit>
#include <cstdint>

#include "core/cell_ops.h"

namespace loomtide {

namespace {

// Open addressing over row hashes; a slot holds a group number plus one (0 means empty).
class GroupTable {
public:
    explicit GroupTable(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2) {
            capacity <<= 1;
        }
        slots_.assign(capacity, 0);
        hashes_.assign(capacity, 0);
        mask_ = capacity - 1;
    }

    static constexpr std::uint32_t none = UINT32_MAX;

    // The group of an equal row with this hash, `same(group)` settling collisions, or `none`;
    // `free_slot` receives the slot where a new group would go.
    template <typename Same>
    std::uint32_t find(std::uint64_t hash, Same&& same, std::size_t& free_slot) const {
        std::size_t slot = hash & mask_;
        while (slots_[slot] != 0) {
            const std::uint32_t group = slots_[slot] - 1;
            if (hashes_[slot] == hash && same(group)) {
                return group;
            }
            slot = (slot + 1) & mask_;
        }
        free_slot = slot;
        return none;
    }

    template <typename Same>
    std::uint32_t find_or_add(std::uint64_t hash, std::uint32_t next, Same&& same) {
        std::size_t slot = 0;
        const std::uint32_t found = find(hash, same, slot);
        if (found != none) {
            return found;
        }
        slots_[slot] = next + 1;
        hashes_[slot] = hash;
        return next;
    }

private:
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint64_t> hashes_;
    std::size_t mask_ = 0;
};

}  // namespace

RowGroups group_rows(const Table& table, std::span<const std::size_t> columns) {
    std::vector<std::size_t> chosen(columns.begin(), columns.end());
    if (chosen.empty()) {
        for (std::size_t i = 0; i < table.column_count(); ++i) {
            chosen.push_back(i);
        }
    }
    const std::size_t rows = table.row_count();
    // Hash column by column, so each column's storage is walked once in order.
    std::vector<std::uint64_t> hashes(rows, 0x243f6a8885a308d3ULL);
    for (std::size_t c : chosen) {
        const Column& column = *table.column(c);
        for (std::size_t row = 0; row < rows; ++row) {
            hashes[row] = std::rotl(hashes[row], 5) ^ cell_hash(column.cell(row));
            hashes[row] *= 0x9e3779b97f4a7c15ULL;
        }
    }
    RowGroups groups;
    groups.group_of_row.resize(rows);
    GroupTable index(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const auto next = static_cast<std::uint32_t>(groups.first_row_of_group.size());
        const std::uint32_t group = index.find_or_add(hashes[row], next, [&](std::uint32_t candidate) {
            const std::size_t other = groups.first_row_of_group[candidate];
            for (std::size_t c : chosen) {
                const Column& column = *table.column(c);
                if (!cells_equal(column.cell(row), column.cell(other))) {
                    return false;
                }
            }
            return true;
        });
        if (group == next) {
            groups.first_row_of_group.push_back(static_cast<std::uint32_t>(row));
        }
        groups.group_of_row[row] = group;
    }
    return groups;
}

RowGroups group_cells(const Column& column) {
    Table single({"key"}, {std::shared_ptr<const Column>(std::shared_ptr<const Column>{}, &column)});
    const std::size_t only = 0;
    return group_rows(single, std::span<const std::size_t>(&only, 1));
}

std::vector<std::int64_t> match_rows(const Column& build, const Column& probe) {
    GroupTable index(build.size());
    std::vector<std::uint32_t> first_rows;
    for (std::size_t row = 0; row < build.size(); ++row) {
        const CellRef cell = build.cell(row);
        const auto next = static_cast<std::uint32_t>(first_rows.size());
        const std::uint32_t group = index.find_or_add(cell_hash(cell), next, [&](std::uint32_t candidate) {
            return cells_equal(cell, build.cell(first_rows[candidate]));
        });
        if (group == next) {
            first_rows.push_back(static_cast<std::uint32_t>(row));
        }
    }
    std::vector<std::int64_t> matches(probe.size(), -1);
    for (std::size_t row = 0; row < probe.size(); ++row) {
        const CellRef cell = probe.cell(row);
        std::size_t unused_slot = 0;
        const std::uint32_t group = index.find(
            cell_hash(cell),
            [&](std::uint32_t candidate) { return cells_equal(cell, build.cell(first_rows[candidate])); }, unused_slot);
        if (group != GroupTable::none) {
            matches[row] = first_rows[group];
        }
    }
    return matches;
}

}  // namespace loomtide
