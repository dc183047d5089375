#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/table.h"

namespace loomtide {

/// Adds the requested columns of `information` to every row of `main` whose `key` matches (a
/// left join: every main row kept in order, unmatched rows get missing cells). Requested columns
/// that main already has, and the key itself, are skipped. Repeated information keys are refused.
Table lookup_merge(const Table& main, const Table& information, const std::string& key,
                   const std::vector<std::string>& columns);

/// The columns a request brings in: the names of `listed` cut at every comma, each without white
/// space at its ends, empty pieces dropped; when that leaves none, the information table's columns
/// that main lacks, in the information table's order.
std::vector<std::string> requested_information_columns(const Table& main, const Table& information,
                                                       std::string_view listed);

}  // namespace loomtide
