#include "engine/actions/sort_rows.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cell_ops.h"
#include "core/date_reading.h"
#include "core/pooled_texts.h"
#include "core/written_date.h"
#include "engine/common.h"

namespace loomtide::actions::sort_rows {

namespace {

// Rows of a column whose non-missing cells all share one 64-bit ordering key (integers,
// booleans, date-times) or one double (reals): the keys are sorted directly, ties by row.
template <typename Key, typename KeyOf>
RowIndices sort_by_key(const Column& column, bool ascending, KeyOf key_of) {
    struct Entry {
        Key key;
        std::uint32_t row;
    };
    std::vector<Entry> entries;
    entries.reserve(column.size());
    RowIndices missing;
    for (std::size_t row = 0; row < column.size(); ++row) {
        if (column.is_missing(row)) {
            missing.push_back(static_cast<std::uint32_t>(row));
        } else {
            entries.push_back({key_of(row), static_cast<std::uint32_t>(row)});
        }
    }
    // Comparing the row on ties makes this unstable sort give the stable order.
    if (ascending) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key || (a.key == b.key && a.row < b.row); });
    } else {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.key > b.key || (a.key == b.key && a.row < b.row); });
    }
    RowIndices order;
    order.reserve(column.size());
    for (const auto& entry : entries) {
        order.push_back(entry.row);
    }
    order.insert(order.end(), missing.begin(), missing.end());
    return order;
}

// The order of a column of pooled texts and missing cells (no other kind), each pooled text
// ranked once: texts compare by code points, which UTF-8 byte order follows, and equal texts
// share a rank, so sorting the ranks gives the stable cell order. Nothing when the column holds
// other kinds or its pool is not compact.
std::optional<RowIndices> sort_pooled_texts(const Column& column, bool ascending) {
    if (!has_compact_pool(column)) {
        return std::nullopt;
    }
    for (const CellKind kind : column.kinds()) {
        if (kind != CellKind::text && kind != CellKind::missing) {
            return std::nullopt;
        }
    }
    const StringPool& pool = *column.pool();
    RowIndices by_text = all_rows(pool.size());
    std::sort(by_text.begin(), by_text.end(),
              [&](std::uint32_t a, std::uint32_t b) { return pool.get(a) < pool.get(b); });
    BigVector<std::uint32_t> rank(pool.size());
    std::uint32_t current = 0;
    for (std::size_t i = 0; i < by_text.size(); ++i) {
        if (i > 0 && pool.get(by_text[i]) != pool.get(by_text[i - 1])) {
            ++current;
        }
        rank[by_text[i]] = current;
    }
    const auto payload = column.payload();
    return sort_by_key<std::uint32_t>(column, ascending,
                                      [&](std::size_t row) { return rank[static_cast<std::uint32_t>(payload[row])]; });
}

// Whether a text begins with four digits: an ISO date or no date at all, never one of the
// notations that make a column sort by its dates.
bool starts_like_iso(std::string_view text) noexcept {
    return text.size() >= 4 && std::all_of(text.begin(), text.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
}

// The date reading of a text column whose every non-missing cell reads as a date, some of them
// not ISO, so that the column sorts by its dates; nothing for every other column, which sorts as
// it always has. Most text columns are turned away by their first cell, and a column of ISO
// dates by a glance at each cell, without reading it.
std::optional<DateReading> dates_written_as_text(const Column& column) {
    if (!is_text_column(column)) {
        return std::nullopt;
    }
    bool first = true;
    bool maybe_not_iso = false;
    for (std::size_t row = 0; row < column.size() && !maybe_not_iso; ++row) {
        const CellRef cell = column.cell(row);
        if (cell.kind() != CellKind::text) {
            continue;
        }
        if (first && !read_written_date(cell.as_text())) {
            return std::nullopt;
        }
        first = false;
        maybe_not_iso = !starts_like_iso(cell.as_text());
    }
    if (!maybe_not_iso) {
        return std::nullopt;
    }
    DateReading reading = date_reading(column);
    if (reading.unreadable != 0 || reading.not_iso == 0) {
        return std::nullopt;
    }
    return reading;
}

}  // namespace

RowIndices sorted_order(const Column& column, bool ascending) {
    switch (column.kind()) {
        case ColumnKind::integer:
        case ColumnKind::boolean:
        case ColumnKind::datetime:
            // Date-times keep their microseconds as integers, so one integer key orders these
            // kinds; missing cells, which integer and date-time columns may hold, go last.
            return sort_by_key<std::int64_t>(column, ascending,
                                             [&](std::size_t row) { return column.integer_at(row); });
        case ColumnKind::real:
            // Not-a-number is never stored, so doubles are totally ordered here.
            return sort_by_key<double>(column, ascending, [&](std::size_t row) { return column.real_at(row); });
        case ColumnKind::text:
            if (auto order = sort_pooled_texts(column, ascending)) {
                return std::move(*order);
            }
            break;
    }
    // A text column may mix kinds: the general cell order, which ranks numbers before
    // booleans, booleans before date-times and date-times before texts.
    RowIndices order = all_rows(column.size());
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return cell_order_before(column.cell(a), column.cell(b), ascending);
    });
    return order;
}

StepOutcome apply(const Table& table, const SettingValue& params) {
    const std::string name = require_column(table, setting(params, "column"));
    const bool ascending = setting_flag(params, "ascending", true);
    const Column& column = *table.column(*table.find(name));
    const std::string line = "Sorted by " + name + (ascending ? " ascending" : " descending");
    if (const auto dates = dates_written_as_text(column)) {
        return {table.gather_rows(sorted_order(*dates->dates, ascending)), line + " (as dates)",
                date_reading_statistics(*dates, name)};
    }
    return {table.gather_rows(sorted_order(column, ascending)), line};
}

}  // namespace loomtide::actions::sort_rows
