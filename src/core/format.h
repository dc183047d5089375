#pragma once

#include <cstdint>
#include <string>

namespace loomtide {

/// A count with a comma between groups of three digits (1234567 -> "1,234,567"), as messages
/// and statistics lines show numbers; log lines use plain digits.
std::string group_thousands(std::int64_t value);

}  // namespace loomtide
