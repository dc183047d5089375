#include "core/row_hashing.h"

#include <bit>
#include <cstdint>
#include <span>

#include "core/cell_ops.h"
#include "core/pooled_texts.h"

namespace loomtide {

namespace {

// Open addressing over row hashes. A slot holds the upper half of the hash and the group number
// plus one (0 means empty), so a probe reads one eight-byte slot and most mismatches are settled
// without looking at the rows.
class GroupTable {
public:
    explicit GroupTable(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2) {
            capacity <<= 1;
        }
        slots_.assign(capacity, 0);
        mask_ = capacity - 1;
    }

    static constexpr std::uint32_t none = UINT32_MAX;

    // The group of an equal row with this hash, `same(group)` settling collisions, or `none`;
    // `free_slot` receives the slot where a new group would go.
    template <typename Same>
    std::uint32_t find(std::uint64_t hash, Same&& same, std::size_t& free_slot) const {
        const std::uint64_t tag = hash & TAG_BITS;
        std::size_t slot = hash & mask_;
        while (const std::uint64_t held = slots_[slot]) {
            if ((held & TAG_BITS) == tag) {
                const auto group = static_cast<std::uint32_t>((held & ~TAG_BITS) - 1);
                if (same(group)) {
                    return group;
                }
            }
            slot = (slot + 1) & mask_;
        }
        free_slot = slot;
        return none;
    }

    // Groups are numbered 0, 1, 2... in the order they are added.
    template <typename Same>
    std::uint32_t find_or_add(std::uint64_t hash, Same&& same) {
        std::size_t slot = 0;
        const std::uint32_t found = find(hash, same, slot);
        if (found != none) {
            return found;
        }
        const auto next = static_cast<std::uint32_t>(group_hashes_.size());
        slots_[slot] = (hash & TAG_BITS) | (static_cast<std::uint64_t>(next) + 1);
        group_hashes_.push_back(hash);
        if (group_hashes_.size() * 2 > slots_.size()) {
            grow();
        }
        return next;
    }

private:
    // Twice the slots, every group placed again from its hash; only when the table was sized
    // for fewer groups than the rows turned out to hold.
    void grow() {
        slots_.assign(slots_.size() * 2, 0);
        mask_ = slots_.size() - 1;
        for (std::size_t group = 0; group < group_hashes_.size(); ++group) {
            const std::uint64_t hash = group_hashes_[group];
            std::size_t slot = hash & mask_;
            while (slots_[slot] != 0) {
                slot = (slot + 1) & mask_;
            }
            slots_[slot] = (hash & TAG_BITS) | (static_cast<std::uint64_t>(group) + 1);
        }
    }

    static constexpr std::uint64_t TAG_BITS = 0xFFFFFFFF00000000ULL;
    BigVector<std::uint64_t> slots_;
    BigVector<std::uint64_t> group_hashes_;
    std::size_t mask_ = 0;
};

// How many groups the rows may form, to size the table: a single column of pooled texts has
// about as many as its pool has texts (the table grows if other cells add more).
std::size_t expected_groups(const Table& table, std::span<const std::size_t> columns) {
    if (columns.size() == 1 && has_compact_pool(*table.column(columns[0]))) {
        return table.column(columns[0])->pool()->size() + 16;
    }
    return table.row_count();
}

// Mixes one column's cell hashes into the row hashes. A text column whose pool holds far fewer
// texts than the column has rows (repeated values stored once while reading) hashes each pooled
// text once instead of once per row.
void mix_column_hashes(const Column& column, std::span<std::uint64_t> hashes) {
    const auto kinds = column.kinds();
    const auto payload = column.payload();
    const BigVector<std::uint64_t> pooled = per_pooled_text<std::uint64_t>(column, hash_bytes);
    for (std::size_t row = 0; row < kinds.size(); ++row) {
        const std::uint64_t cell = kinds[row] == CellKind::text && !pooled.empty()
                                       ? pooled[static_cast<std::uint32_t>(payload[row])]
                                       : cell_hash(column.cell(row));
        hashes[row] = (std::rotl(hashes[row], 5) ^ cell) * 0x9e3779b97f4a7c15ULL;
    }
}

}  // namespace

bool same_cells(const Column& column, std::size_t a, std::size_t b) noexcept {
    if (column.cell_kind(a) == column.cell_kind(b) && column.payload()[a] == column.payload()[b]) {
        return true;
    }
    return cells_equal(column.cell(a), column.cell(b));
}

RowGroups group_rows(const Table& table, std::span<const std::size_t> columns) {
    std::vector<std::size_t> chosen(columns.begin(), columns.end());
    if (chosen.empty()) {
        for (std::size_t i = 0; i < table.column_count(); ++i) {
            chosen.push_back(i);
        }
    }
    const std::size_t rows = table.row_count();
    // Hash column by column, so each column's storage is walked once in order.
    BigVector<std::uint64_t> hashes(rows, 0x243f6a8885a308d3ULL);
    for (std::size_t c : chosen) {
        mix_column_hashes(*table.column(c), hashes);
    }
    RowGroups groups;
    groups.group_of_row.resize(rows);
    GroupTable index(expected_groups(table, chosen));
    for (std::size_t row = 0; row < rows; ++row) {
        const auto next = static_cast<std::uint32_t>(groups.first_row_of_group.size());
        const std::uint32_t group = index.find_or_add(hashes[row], [&](std::uint32_t candidate) {
            const std::size_t other = groups.first_row_of_group[candidate];
            for (std::size_t c : chosen) {
                if (!same_cells(*table.column(c), row, other)) {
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
        const std::uint32_t group = index.find_or_add(cell_hash(cell), [&](std::uint32_t candidate) {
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
