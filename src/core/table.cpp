/*
 * Implements the storage behind tables: a string pool that appends every text to one byte buffer
 * indexed by offsets, columns holding a kind and an eight-byte payload per cell, a builder that
 * fills a column and settles its kind once, and table operations that return new tables sharing
 * column pointers. Gathering rows copies only kinds and payloads, so texts stay in the shared pool
 * and their indices stay valid. A column's kind is decided by settle_kind, reached from
 * ColumnBuilder::finish with counts kept while appending and from gather_or_missing with counts
 * taken afresh.
 */
#include "core/table.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>

namespace loomtide {

// offsets_ starts as {0}, so after pushing the new end offset the text's index is the offset count
// minus two: the first text "hello" gives offsets {0, 5} and index 0, and get(0) reads bytes 0 to
// 5.
std::uint32_t StringPool::add(std::string_view text) {
    longest_ = std::max(longest_, text.size());
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    offsets_.push_back(bytes_.size());
    return static_cast<std::uint32_t>(offsets_.size() - 2);
}

// One more offset than texts, since offsets_ keeps its leading 0.
void StringPool::reserve(std::size_t texts, std::size_t bytes) {
    offsets_.reserve(texts + 1);
    bytes_.reserve(bytes);
}

// Integer cells are converted from the signed payload; every other kind has its payload read as
// double bits, so callers should only ask this of numeric cells.
double Column::real_at(std::size_t row) const noexcept {
    return kinds_[row] == CellKind::integer ? static_cast<double>(static_cast<std::int64_t>(payload_[row]))
                                            : std::bit_cast<double>(payload_[row]);
}

// Rows may repeat or come in any order; kind_ is copied rather than settled again.
ColumnPtr Column::gather(std::span<const std::uint32_t> rows) const {
    auto out = std::make_shared<Column>();
    out->kind_ = kind_;
    out->pool_ = pool_;
    out->kinds_.resize(rows.size());
    out->payload_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out->kinds_[i] = kinds_[rows[i]];
        out->payload_[i] = payload_[rows[i]];
    }
    return out;
}

ColumnBuilder::ColumnBuilder(std::size_t expected_rows)
    : ColumnBuilder(std::make_shared<StringPool>(), expected_rows) {}

// Reserving the expected rows up front lets push skip make_room until that many cells have
// arrived.
ColumnBuilder::ColumnBuilder(std::shared_ptr<StringPool> pool, std::size_t expected_rows)
    : column_(std::make_shared<Column>()), pool_(std::move(pool)) {
    column_->kinds_.reserve(expected_rows);
    column_->payload_.reserve(expected_rows);
}

void ColumnBuilder::reserve(std::size_t rows) {
    column_->kinds_.reserve(rows);
    column_->payload_.reserve(rows);
}

// Goes through the typed appenders so counts_ stays in step and a not-a-number real becomes
// missing; a text is added to this builder's pool even if an equal text is already there.
void ColumnBuilder::append(const CellRef& cell) {
    switch (cell.kind()) {
        case CellKind::missing:
            append_missing();
            return;
        case CellKind::integer:
            append_integer(cell.as_integer());
            return;
        case CellKind::real:
            append_real(cell.as_real());
            return;
        case CellKind::boolean:
            append_boolean(cell.as_boolean());
            return;
        case CellKind::text:
            append_text(cell.as_text());
            return;
        case CellKind::datetime:
            append_datetime(cell.as_datetime());
            return;
    }
}

// Text cells read the builder's own pool, because the column's pool_ is only set in finish.
CellRef ColumnBuilder::cell(std::size_t row) const noexcept {
    if (column_->kinds_[row] == CellKind::text) {
        return CellRef::text(pool_->get(static_cast<std::uint32_t>(column_->payload_[row])));
    }
    return column_->cell(row);  // no other kind reads the column's pool
}

// Doubling with a floor of 16: an empty builder reserves 16 cells, one at 16 reserves 32, so
// appends stay amortised constant time.
void ColumnBuilder::make_room() {
    reserve(std::max<std::size_t>(16, 2 * size()));
}

// With one shared pool the text index is reused and no bytes are copied; otherwise the text is
// read and added to this pool as a new entry.
void ColumnBuilder::append_from(const Column& source, std::size_t row) {
    if (source.cell_kind(row) == CellKind::text && source.pool().get() == pool_.get()) {
        append_pooled_text(static_cast<std::uint32_t>(source.payload()[row]));
        return;
    }
    append(source.cell(row));
}

// A negative position gives a missing cell with payload 0. Unlike gather, the kind is settled
// again, since the mix of cells may differ from the source's.
ColumnPtr Column::gather_or_missing(std::span<const std::int64_t> rows) const {
    auto out = std::make_shared<Column>();
    out->pool_ = pool_;
    out->kinds_.resize(rows.size());
    out->payload_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] < 0) {
            out->kinds_[i] = CellKind::missing;
            out->payload_[i] = 0;
        } else {
            out->kinds_[i] = kinds_[static_cast<std::size_t>(rows[i])];
            out->payload_[i] = payload_[static_cast<std::size_t>(rows[i])];
        }
    }
    // Passing this column's kind as the empty fallback means gathering no rows keeps the source
    // kind.
    out->settle_kind(kind_, out->count_kinds());
    return out;
}

// Hands over the column and leaves a fresh empty column and zeroed counts, keeping the pool, so
// the same builder can go on to build another column sharing it.
ColumnPtr ColumnBuilder::finish(ColumnKind kind_if_empty) {
    column_->pool_ = pool_;
    column_->settle_kind(kind_if_empty, counts_);
    ColumnPtr done = std::move(column_);
    column_ = std::make_shared<Column>();
    counts_ = {};
    return done;
}

// Text cells are counted into their own slot but not returned, since KindCounts leaves texts as
// the cells of no other kind.
Column::KindCounts Column::count_kinds() const noexcept {
    std::size_t counts[6] = {};
    for (CellKind k : kinds_) {
        ++counts[static_cast<int>(k)];
    }
    const auto count = [&](CellKind k) { return counts[static_cast<int>(k)]; };
    return {count(CellKind::missing), count(CellKind::integer), count(CellKind::real), count(CellKind::boolean),
            count(CellKind::datetime)};
}

// The checks run in order, first match wins: three integers and one missing give integer; two
// integers and a real give real with the integers rewritten; only missing cells fail the integer
// test (no integer) and give real; two booleans and one missing match neither boolean nor
// date-time and give text.
void Column::settle_kind(ColumnKind kind_if_empty, const KindCounts& counts) {
    const std::size_t rows = kinds_.size();
    const std::size_t numbers = counts.integer + counts.real;
    if (rows == 0) {
        kind_ = kind_if_empty;
    } else if (counts.integer > 0 && counts.integer + counts.missing == rows) {
        // Whole numbers stay whole across gaps; a column of nothing but missing cells has no
        // number to go by and is real, the kind that takes any number later written into it.
        kind_ = ColumnKind::integer;
    } else if (numbers + counts.missing == rows) {
        kind_ = ColumnKind::real;
        // Integers written into a real column are held as reals (3 is held as 3.0).
        if (counts.integer > 0) {
            // Rewriting in place happens before the column is handed out, so no shared column is
            // changed.
            for (std::size_t i = 0; i < rows; ++i) {
                if (kinds_[i] == CellKind::integer) {
                    kinds_[i] = CellKind::real;
                    payload_[i] =
                        std::bit_cast<std::uint64_t>(static_cast<double>(static_cast<std::int64_t>(payload_[i])));
                }
            }
        }
    } else if (counts.boolean == rows) {
        // Unlike the other kinds, booleans admit no missing cell: one gap makes the column text.
        kind_ = ColumnKind::boolean;
    } else if (counts.datetime + counts.missing == rows) {
        kind_ = ColumnKind::datetime;
    } else {
        kind_ = ColumnKind::text;
    }
}

// The row count comes from the first column, or 0 with no columns; the size checks are asserts and
// vanish in release builds.
Table::Table(std::vector<std::string> names, std::vector<ColumnPtr> columns)
    : names_(std::move(names)), columns_(std::move(columns)) {
    assert(names_.size() == columns_.size());
    rows_ = columns_.empty() ? 0 : columns_.front()->size();
    for ([[maybe_unused]] const auto& column : columns_) {
        assert(column->size() == rows_ && "every column of a table has the same number of rows");
    }
}

// Linear scan; with duplicate names the earliest position wins.
std::optional<std::size_t> Table::find(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return i;
        }
    }
    return std::nullopt;
}

// Built with the row count, so the result has the right number of rows even when this table has no
// columns.
Table Table::gather_rows(std::span<const std::uint32_t> rows) const {
    Table out(rows.size());
    out.names_ = names_;
    out.columns_.reserve(columns_.size());
    for (const auto& column : columns_) {
        out.columns_.push_back(column->gather(rows));
    }
    return out;
}

// keep must hold one byte per row of this table.
Table Table::filter_rows(std::span<const std::uint8_t> keep) const {
    assert(keep.size() == rows_);
    RowIndices rows;
    rows.reserve(rows_);
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (keep[i] != 0) {
            rows.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // Every row kept: the copy shares each column instead of gathering it again.
    if (rows.size() == rows_) {
        return *this;  // nothing dropped: share every column as it is
    }
    return gather_rows(rows);
}

// Positions may repeat, sharing one column pointer twice; the row count is kept even when no
// positions are given.
Table Table::select_columns(std::span<const std::size_t> positions) const {
    Table out(rows_);
    for (std::size_t position : positions) {
        out.names_.push_back(names_[position]);
        out.columns_.push_back(columns_[position]);
    }
    return out;
}

Table Table::with_column_appended(std::string name, ColumnPtr column) const {
    return with_column_inserted(columns_.size(), std::move(name), std::move(column));
}

Table Table::with_column_replaced(std::size_t index, ColumnPtr column) const {
    assert(column->size() == rows_);
    Table out = *this;
    out.columns_[index] = std::move(column);
    return out;
}

// A table without columns takes its row count from the first column inserted, so a default or
// Table(0) table can be filled column by column; otherwise the sizes must match.
Table Table::with_column_inserted(std::size_t index, std::string name, ColumnPtr column) const {
    assert(columns_.empty() || column->size() == rows_);
    Table out = *this;
    if (columns_.empty()) {
        out.rows_ = column->size();
    }
    out.names_.insert(out.names_.begin() + static_cast<std::ptrdiff_t>(index), std::move(name));
    out.columns_.insert(out.columns_.begin() + static_cast<std::ptrdiff_t>(index), std::move(column));
    return out;
}

// rows_ is left as it is, so removing the last column keeps the row count.
Table Table::with_column_removed(std::size_t index) const {
    Table out = *this;
    out.names_.erase(out.names_.begin() + static_cast<std::ptrdiff_t>(index));
    out.columns_.erase(out.columns_.begin() + static_cast<std::ptrdiff_t>(index));
    return out;
}

Table Table::with_column_renamed(std::size_t index, std::string name) const {
    Table out = *this;
    out.names_[index] = std::move(name);
    return out;
}

// Positions are narrowed to 32 bits, the width RowIndices holds.
RowIndices all_rows(std::size_t count) {
    RowIndices rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        rows[i] = static_cast<std::uint32_t>(i);
    }
    return rows;
}

}  // namespace loomtide
