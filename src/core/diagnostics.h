#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/table.h"

// The quick look at a freshly opened table: a few things worth tidying, for information only.
namespace loomtide {

/// One observation: its machine key, how many rows, cells or values it concerns (at least 1),
/// and the words shown after the count.
struct Finding {
    std::string kind;
    std::int64_t count;
    std::string label;

    friend bool operator==(const Finding&, const Finding&) = default;
};

/// In this order, each only when its count is above zero: completely empty rows, exact duplicate
/// rows, missing cells, and repeated values in the first two columns whose case-folded name
/// contains "id", "email" or "number". Never changes the table.
std::vector<Finding> inspect_dataframe(const Table& table);

}  // namespace loomtide
