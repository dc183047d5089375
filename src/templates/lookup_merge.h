#pragma once

#include <string>
#include <vector>

#include "core/table.h"

namespace loomtide {

/// Adds the requested columns of `information` to every row of `main` whose `key` matches (a
/// left join: every main row kept in order, unmatched rows get missing cells). Requested columns
/// that main already has, and the key itself, are skipped. Repeated information keys are refused.
Table lookup_merge(const Table& main, const Table& information, const std::string& key,
                   const std::vector<std::string>& columns);

}  // namespace loomtide
