#pragma once

#include <cstdint>
#include <utility>

#include "core/big_allocator.h"
#include "core/table.h"

namespace loomtide {

/// Whether a column's pool holds far fewer texts than the column has rows, as it does when
/// reading stored each repeated value once: then work done once per pooled text (a hash, a
/// test, a rank) beats doing it once per row.
inline bool has_compact_pool(const Column& column) noexcept {
    return column.kind() == ColumnKind::text && column.pool() != nullptr && column.pool()->size() * 2 <= column.size();
}

/// `work(text)` for every text of a compact pool, by pool index; empty when the column's pool
/// is not compact, and the caller then works per row.
template <typename T, typename Work>
BigVector<T> per_pooled_text(const Column& column, Work&& work) {
    BigVector<T> results;
    if (!has_compact_pool(column)) {
        return results;
    }
    const StringPool& pool = *column.pool();
    results.reserve(pool.size());
    for (std::size_t i = 0; i < pool.size(); ++i) {
        results.push_back(static_cast<T>(work(pool.get(static_cast<std::uint32_t>(i)))));
    }
    return results;
}

}  // namespace loomtide
