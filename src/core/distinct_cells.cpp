#include "core/distinct_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cell_ops.h"
#include "core/pooled_texts.h"
#include "core/row_hashing.h"

namespace loomtide {

namespace {

// Beyond this a double no longer holds every whole number, so equal cells of different kinds
// could map to different values.
constexpr double LARGEST_EXACT_WHOLE = 9007199254740992.0;  // 2^53
constexpr std::uint64_t SPAN_PER_ROW = 8;

// The whole-number reading of a number cell, or nothing for any other cell or a fraction.
std::optional<std::int64_t> whole_number(const Column& column, std::size_t row) {
    switch (column.cell_kind(row)) {
        case CellKind::integer: {
            const std::int64_t value = column.integer_at(row);
            if (value <= -static_cast<std::int64_t>(LARGEST_EXACT_WHOLE) ||
                value >= static_cast<std::int64_t>(LARGEST_EXACT_WHOLE)) {
                return std::nullopt;
            }
            return value;
        }
        case CellKind::real: {
            const double value = column.real_at(row);
            if (!(std::fabs(value) < LARGEST_EXACT_WHOLE) || value != std::trunc(value)) {
                return std::nullopt;
            }
            return static_cast<std::int64_t>(value);
        }
        default:
            return std::nullopt;
    }
}

// Columns of whole numbers and missing cells whose values span at most a few times the rows:
// a bit per possible value marks it seen, a second bit seen again. Nothing for other columns.
std::optional<DistinctCells> distinct_dense_numbers(const Column& column) {
    const std::size_t rows = column.size();
    std::int64_t low = INT64_MAX;
    std::int64_t high = INT64_MIN;
    std::size_t missing = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        if (column.is_missing(row)) {
            ++missing;
            continue;
        }
        const std::optional<std::int64_t> value = whole_number(column, row);
        if (!value) {
            return std::nullopt;
        }
        low = std::min(low, *value);
        high = std::max(high, *value);
    }
    if (missing == rows) {
        return std::nullopt;
    }
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    if (span > SPAN_PER_ROW * rows + 1024) {
        return std::nullopt;
    }
    DistinctCells result;
    BigVector<std::uint64_t> seen(span / 64 + 1, 0);
    BigVector<std::uint64_t> again(span / 64 + 1, 0);
    for (std::size_t row = 0; row < rows; ++row) {
        if (column.is_missing(row)) {
            continue;
        }
        const auto bit = static_cast<std::uint64_t>(*whole_number(column, row) - low);
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        if ((seen[bit / 64] & mask) != 0) {
            again[bit / 64] |= mask;
        } else {
            seen[bit / 64] |= mask;
            ++result.distinct;
        }
    }
    result.distinct += missing > 0 ? 1 : 0;
    result.shared.assign(rows, 0);
    for (std::size_t row = 0; row < rows; ++row) {
        if (column.is_missing(row)) {
            result.shared[row] = missing > 1 ? 1 : 0;
            continue;
        }
        const auto bit = static_cast<std::uint64_t>(*whole_number(column, row) - low);
        result.shared[row] = (again[bit / 64] >> (bit % 64)) & 1;
    }
    return result;
}

// Equal cells give equal hashes, already mixed over all 64 bits (the partitions take the top
// bits, the tables the low ones); a compact pool's texts are hashed once each, not once per row.
class CellHasher {
public:
    explicit CellHasher(const Column& column)
        : column_(column), pooled_(per_pooled_text<std::uint64_t>(column, hash_bytes)) {}

    std::uint64_t operator()(std::size_t row) const noexcept {
        return column_.cell_kind(row) == CellKind::text && !pooled_.empty()
                   ? pooled_[static_cast<std::uint32_t>(column_.payload()[row])]
                   : cell_hash(column_.cell(row));
    }

private:
    const Column& column_;
    BigVector<std::uint64_t> pooled_;
};

// Columns whose cells repeat (e-mail addresses of returning customers): one table of the first
// row of each distinct cell, small enough to stay near the processor while the column is read in
// order. Nothing once the column proves to hold more than MOST_DISTINCT_IN_ONE_TABLE cells.
constexpr std::size_t MOST_DISTINCT_IN_ONE_TABLE = (std::size_t{1} << 16) - 1;

// Rows are taken a block at a time: the table slots of a whole block are fetched ahead, then the
// texts they point to, so the processor waits for many memory reads at once instead of each in
// turn. The fetches are hints only; the exact lookup follows them.
constexpr std::size_t ROWS_FETCHED_AHEAD = 32;

class FirstRowTable {
public:
    // Room for MOST_DISTINCT_IN_ONE_TABLE cells (or the rows, when fewer) from the start: growing
    // would place every slot again in fresh memory, which costs more than the unused room.
    explicit FirstRowTable(const Column& column) : column_(column) {
        std::size_t capacity = 16;
        while (capacity < 2 * (std::min(column.size(), MOST_DISTINCT_IN_ONE_TABLE) + 1)) {
            capacity <<= 1;
        }
        slots_.assign(capacity, Slot{});
    }

    std::size_t distinct() const noexcept { return distinct_; }

    void fetch_slot(std::uint64_t hash) const noexcept { __builtin_prefetch(&slots_[hash & mask()]); }

    void fetch_text(std::uint64_t hash) const noexcept {
        const Slot& slot = slots_[hash & mask()];
        if (slot.hash == hash && slot.text != nullptr) {
            __builtin_prefetch(slot.text);
        }
    }

    // The first row holding a cell equal to `row`'s, or `row` itself after adding it. At most
    // MOST_DISTINCT_IN_ONE_TABLE + 1 cells are added, so the table never fills beyond half.
    std::uint32_t first_equal(std::size_t row, std::uint64_t hash) {
        const bool is_text = column_.cell_kind(row) == CellKind::text;
        const std::string_view text = is_text ? column_.text_at(row) : std::string_view();
        std::size_t slot = hash & mask();
        for (; slots_[slot].row != NO_ROW; slot = (slot + 1) & mask()) {
            const Slot& held = slots_[slot];
            if (held.hash != hash || (held.text != nullptr) != is_text) {
                continue;
            }
            if (is_text ? text == std::string_view(held.text, held.length) : same_cells(column_, row, held.row)) {
                return held.row;
            }
        }
        slots_[slot] = Slot{hash, is_text ? text.data() : nullptr, static_cast<std::uint32_t>(text.size()),
                            static_cast<std::uint32_t>(row)};
        ++distinct_;
        return static_cast<std::uint32_t>(row);
    }

private:
    static constexpr std::uint32_t NO_ROW = UINT32_MAX;
    // A text's bytes are kept with its hash, so a match is settled with one read of the bytes.
    struct Slot {
        std::uint64_t hash = 0;
        const char* text = nullptr;  // the first row's text, or nullptr for any other cell
        std::uint32_t length = 0;
        std::uint32_t row = NO_ROW;
    };

    std::size_t mask() const noexcept { return slots_.size() - 1; }

    const Column& column_;
    BigVector<Slot> slots_;
    std::size_t distinct_ = 0;
};

std::optional<DistinctCells> distinct_in_one_table(const Column& column, const CellHasher& hash_of) {
    const std::size_t rows = column.size();
    DistinctCells result;
    result.shared.assign(rows, 0);
    FirstRowTable table(column);
    // Three blocks in flight: the slots of one are fetched while the texts of the one before are
    // and the one before that is looked up.
    const std::size_t blocks = (rows + ROWS_FETCHED_AHEAD - 1) / ROWS_FETCHED_AHEAD;
    std::uint64_t hashes[3][ROWS_FETCHED_AHEAD];
    const auto rows_in = [&](std::size_t block) {
        return std::min(ROWS_FETCHED_AHEAD, rows - block * ROWS_FETCHED_AHEAD);
    };
    for (std::size_t block = 0; block < blocks + 2; ++block) {
        if (block < blocks) {
            std::uint64_t* ahead = hashes[block % 3];
            for (std::size_t k = 0; k < rows_in(block); ++k) {
                ahead[k] = hash_of(block * ROWS_FETCHED_AHEAD + k);
                table.fetch_slot(ahead[k]);
            }
        }
        if (block >= 1 && block - 1 < blocks) {
            const std::uint64_t* next = hashes[(block - 1) % 3];
            for (std::size_t k = 0; k < rows_in(block - 1); ++k) {
                table.fetch_text(next[k]);
            }
        }
        if (block < 2) {
            continue;
        }
        const std::size_t now = block - 2;
        const std::uint64_t* current = hashes[now % 3];
        for (std::size_t k = 0; k < rows_in(now); ++k) {
            const std::size_t row = now * ROWS_FETCHED_AHEAD + k;
            const std::uint32_t first = table.first_equal(row, current[k]);
            if (first != row) {
                result.shared[row] = 1;
                result.shared[first] = 1;
            } else if (table.distinct() > MOST_DISTINCT_IN_ONE_TABLE) {
                return std::nullopt;
            }
        }
    }
    result.distinct = table.distinct();
    return result;
}

// Columns of many distinct cells: partitions of about a thousand rows by the top bits of the
// hash, so a partition's lookup table stays in the first-level cache where one table for every
// row would miss it on most probes.
DistinctCells distinct_partitioned(const Column& column, const CellHasher& hash_of) {
    const std::size_t rows = column.size();
    DistinctCells result;
    result.shared.assign(rows, 0);
    unsigned bits = 0;
    while (bits < 12 && (rows >> bits) > 1024) {
        ++bits;
    }
    const auto partition_of = [bits](std::uint64_t hash) {
        return bits == 0 ? std::size_t{0} : static_cast<std::size_t>(hash >> (64 - bits));
    };
    std::vector<std::uint32_t> starts((std::size_t{1} << bits) + 1, 0);
    BigVector<std::uint32_t> sorted_rows(rows);
    BigVector<std::uint64_t> sorted_hashes(rows);
    {
        BigVector<std::uint64_t> hashes(rows);
        for (std::size_t row = 0; row < rows; ++row) {
            hashes[row] = hash_of(row);
        }
        for (const std::uint64_t hash : hashes) {
            ++starts[partition_of(hash) + 1];
        }
        for (std::size_t p = 1; p < starts.size(); ++p) {
            starts[p] += starts[p - 1];
        }
        // Rows keep their order within a partition.
        std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t row = 0; row < rows; ++row) {
            const std::uint32_t at = next[partition_of(hashes[row])]++;
            sorted_rows[at] = static_cast<std::uint32_t>(row);
            sorted_hashes[at] = hashes[row];
        }
    }
    std::vector<std::uint32_t> slots;  // position in the sorted arrays plus one; 0 is empty
    for (std::size_t p = 0; p + 1 < starts.size(); ++p) {
        const std::uint32_t begin = starts[p];
        const std::uint32_t end = starts[p + 1];
        std::size_t capacity = 16;
        while (capacity < std::size_t{end - begin} * 2) {
            capacity <<= 1;
        }
        slots.assign(capacity, 0);
        const std::size_t mask = capacity - 1;
        for (std::uint32_t at = begin; at < end; ++at) {
            const std::uint64_t hash = sorted_hashes[at];
            const std::uint32_t row = sorted_rows[at];
            std::size_t slot = hash & mask;
            bool seen = false;
            for (; slots[slot] != 0; slot = (slot + 1) & mask) {
                const std::uint32_t other = sorted_rows[slots[slot] - 1];
                if (sorted_hashes[slots[slot] - 1] == hash && same_cells(column, row, other)) {
                    result.shared[row] = 1;
                    result.shared[other] = 1;
                    seen = true;
                    break;
                }
            }
            if (!seen) {
                slots[slot] = at + 1;
                ++result.distinct;
            }
        }
    }
    return result;
}

}  // namespace

DistinctCells distinct_cells(const Column& column) {
    if (std::optional<DistinctCells> dense = distinct_dense_numbers(column)) {
        return std::move(*dense);
    }
    const CellHasher hash_of(column);
    if (std::optional<DistinctCells> few = distinct_in_one_table(column, hash_of)) {
        return std::move(*few);
    }
    return distinct_partitioned(column, hash_of);
}

}  // namespace loomtide
