#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/big_allocator.h"
#include "core/cell.h"

namespace loomtide {

/// Row positions of a table, for gathering rows in a chosen order.
using RowIndices = BigVector<std::uint32_t>;

/// Append-only store of the texts of one or more columns. Columns share a pool, so gathering
/// rows or copying a column never copies a text. Texts are UTF-8. Aligned to a cache line, as
/// columns are, so that threads filling different ones never write to a shared line.
class alignas(64) StringPool {
public:
    std::uint32_t add(std::string_view text);
    std::string_view get(std::uint32_t index) const noexcept {
        return {bytes_.data() + offsets_[index], static_cast<std::size_t>(offsets_[index + 1] - offsets_[index])};
    }
    std::size_t size() const noexcept { return offsets_.size() - 1; }
    /// Bytes of all texts held.
    std::size_t bytes() const noexcept { return bytes_.size(); }
    /// Bytes of the longest text held: measured as texts arrive, so that a limit on text length
    /// is settled for every column using this pool without visiting its cells again.
    std::size_t longest() const noexcept { return longest_; }
    void reserve(std::size_t texts, std::size_t bytes);

private:
    std::vector<char, BigAllocator<char>> bytes_;
    std::vector<std::uint64_t, BigAllocator<std::uint64_t>> offsets_{0};
    std::size_t longest_ = 0;
};

/// One column's cells: a kind per cell and an eight-byte payload (integer, real bits, boolean,
/// date-time microseconds or text index into the pool). Immutable once built; shared between
/// tables through ColumnPtr.
class alignas(64) Column {
public:
    ColumnKind kind() const noexcept { return kind_; }
    std::size_t size() const noexcept { return kinds_.size(); }
    CellKind cell_kind(std::size_t row) const noexcept { return kinds_[row]; }
    bool is_missing(std::size_t row) const noexcept { return kinds_[row] == CellKind::missing; }
    CellRef cell(std::size_t row) const noexcept {
        const std::uint64_t bits = payload_[row];
        switch (kinds_[row]) {
            case CellKind::missing:
                return {};
            case CellKind::integer:
                return CellRef::integer(static_cast<std::int64_t>(bits));
            case CellKind::real:
                return CellRef::real(std::bit_cast<double>(bits));
            case CellKind::boolean:
                return CellRef::boolean(bits != 0);
            case CellKind::text:
                return CellRef::text(pool_->get(static_cast<std::uint32_t>(bits)));
            case CellKind::datetime:
                return CellRef::datetime(DateTime{static_cast<std::int64_t>(bits)});
        }
        return {};
    }

    /// Raw storage for fast loops: kinds, payloads and the text pool.
    std::span<const CellKind> kinds() const noexcept { return kinds_; }
    std::span<const std::uint64_t> payload() const noexcept { return payload_; }
    const std::shared_ptr<const StringPool>& pool() const noexcept { return pool_; }
    std::int64_t integer_at(std::size_t row) const noexcept { return static_cast<std::int64_t>(payload_[row]); }
    double real_at(std::size_t row) const noexcept;
    std::string_view text_at(std::size_t row) const noexcept {
        return pool_->get(static_cast<std::uint32_t>(payload_[row]));
    }

    /// A new column holding the given rows in the given order; keeps this column's kind.
    std::shared_ptr<const Column> gather(std::span<const std::uint32_t> rows) const;
    /// A new column holding the given rows, where -1 gives a missing cell (a left join's
    /// unmatched rows); texts stay shared and the kind is settled afresh from the cells.
    std::shared_ptr<const Column> gather_or_missing(std::span<const std::int64_t> rows) const;

private:
    friend class ColumnBuilder;
    /// How many cells of each kind a column holds; texts are the cells of no other kind.
    struct KindCounts {
        std::size_t missing = 0;
        std::size_t integer = 0;
        std::size_t real = 0;
        std::size_t boolean = 0;
        std::size_t datetime = 0;
    };
    KindCounts count_kinds() const noexcept;
    /// Settles the column kind from the counts of its cells, as every built column's is settled.
    void settle_kind(ColumnKind kind_if_empty, const KindCounts& counts);
    ColumnKind kind_ = ColumnKind::real;
    std::vector<CellKind, BigAllocator<CellKind>> kinds_;
    std::vector<std::uint64_t, BigAllocator<std::uint64_t>> payload_;
    std::shared_ptr<const StringPool> pool_;
};

using ColumnPtr = std::shared_ptr<const Column>;

/// Builds a column cell by cell; `finish` settles the column kind from the cells:
/// integer (integers and missing, at least one integer), real (numbers and missing, with a real,
/// or only missing cells; integers become reals), boolean (booleans only), date-time (date-times
/// and missing), else text, where each cell keeps its own kind.
class ColumnBuilder {
public:
    explicit ColumnBuilder(std::size_t expected_rows = 0);
    /// Texts go into `pool`, which other builders may share (a workbook's shared strings).
    ColumnBuilder(std::shared_ptr<StringPool> pool, std::size_t expected_rows);

    void append(const CellRef& cell);
    // Defined here: readers append one of these per cell.
    void append_missing() { push(CellKind::missing, 0, counts_.missing); }
    void append_integer(std::int64_t value) {
        push(CellKind::integer, static_cast<std::uint64_t>(value), counts_.integer);
    }
    /// Not-a-number appends a missing cell.
    void append_real(double value) {
        if (std::isnan(value)) {
            append_missing();
            return;
        }
        push(CellKind::real, std::bit_cast<std::uint64_t>(value), counts_.real);
    }
    void append_boolean(bool value) { push(CellKind::boolean, value ? 1 : 0, counts_.boolean); }
    void append_text(std::string_view value) { append_pooled_text(pool_->add(value)); }
    /// A text already in this builder's pool.
    void append_pooled_text(std::uint32_t index) { push(CellKind::text, index); }
    void append_datetime(DateTime value) {
        push(CellKind::datetime, static_cast<std::uint64_t>(value.micros), counts_.datetime);
    }
    /// Cell `row` of `source`, sharing its text when both use one pool.
    void append_from(const Column& source, std::size_t row);

    std::size_t size() const noexcept { return column_->kinds_.size(); }
    /// Room for `rows` cells in all, so a column of known length grows without copying itself.
    void reserve(std::size_t rows);
    StringPool& pool() noexcept { return *pool_; }
    /// A cell appended so far.
    CellRef cell(std::size_t row) const noexcept;

    /// The finished column. A column without rows takes `kind_if_empty`.
    ColumnPtr finish(ColumnKind kind_if_empty = ColumnKind::text);

private:
    // The readers append every cell through here: inline, the common case is two stores, and
    // growing is kept out of line so that their loops don't carry the reallocation code. Texts
    // are not counted: they are the cells of no other kind.
    void push(CellKind kind, std::uint64_t bits) {
        Column& column = *column_;
        if (column.kinds_.size() == column.kinds_.capacity() || column.payload_.size() == column.payload_.capacity())
            [[unlikely]] {
            make_room();
        }
        if (column.kinds_.size() == column.kinds_.capacity() || column.payload_.size() == column.payload_.capacity()) {
            __builtin_unreachable();  // tells the compiler push_back never reallocates here
        }
        column.kinds_.push_back(kind);
        column.payload_.push_back(bits);
    }
    void push(CellKind kind, std::uint64_t bits, std::size_t& count) {
        push(kind, bits);
        ++count;
    }
    /// Room for twice the cells so far.
    void make_room();

    std::shared_ptr<Column> column_;
    std::shared_ptr<StringPool> pool_;
    // Counted as cells arrive, so finishing settles the kind without visiting every cell again.
    Column::KindCounts counts_;
};

/// The program's table: ordered, named columns of one kind each, rows identified by position.
/// A table is a value: copies share immutable columns, and no operation changes a table it is
/// given; operations return new tables.
class Table {
public:
    Table() = default;
    /// Columns must all have `rows` cells.
    Table(std::vector<std::string> names, std::vector<ColumnPtr> columns);
    /// A table of `rows` rows and no columns yet.
    explicit Table(std::size_t rows) : rows_(rows) {}

    std::size_t row_count() const noexcept { return rows_; }
    std::size_t column_count() const noexcept { return columns_.size(); }
    const std::vector<std::string>& names() const noexcept { return names_; }
    const std::string& name(std::size_t index) const { return names_[index]; }
    const ColumnPtr& column(std::size_t index) const { return columns_[index]; }
    const std::vector<ColumnPtr>& columns() const noexcept { return columns_; }
    CellRef cell(std::size_t row, std::size_t column) const noexcept { return columns_[column]->cell(row); }

    /// Position of the first column of exactly this name (case and blanks count).
    std::optional<std::size_t> find(std::string_view name) const noexcept;
    bool has_column(std::string_view name) const noexcept { return find(name).has_value(); }

    /// The rows at the given positions, in that order, every column keeping its kind.
    Table gather_rows(std::span<const std::uint32_t> rows) const;
    /// Rows whose mask entry is non-zero, in order.
    Table filter_rows(std::span<const std::uint8_t> keep) const;
    /// The named columns' positions taken in the given order.
    Table select_columns(std::span<const std::size_t> positions) const;

    /// Copies with one column changed; the other columns are shared, not copied.
    Table with_column_appended(std::string name, ColumnPtr column) const;
    Table with_column_replaced(std::size_t index, ColumnPtr column) const;
    Table with_column_inserted(std::size_t index, std::string name, ColumnPtr column) const;
    Table with_column_removed(std::size_t index) const;
    Table with_column_renamed(std::size_t index, std::string name) const;

private:
    std::vector<std::string> names_;
    std::vector<ColumnPtr> columns_;
    std::size_t rows_ = 0;
};

/// All positions 0..count-1, the identity order to sort or filter.
RowIndices all_rows(std::size_t count);

}  // namespace loomtide
