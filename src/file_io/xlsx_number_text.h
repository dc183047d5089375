#pragma once

#include <cstddef>
#include <cstdint>

// The text of a number in a written sheet: the shortest form that reads back as the value, the
// one std::to_chars gives, reached by quicker paths for the numbers that sheets mostly hold.
namespace loomtide {

/// The most bytes either function writes.
inline constexpr std::size_t NUMBER_TEXT_MAX = 24;

/// Write the number's text at `out` and return its end.
char* write_integer_text(char* out, std::int64_t value) noexcept;
char* write_real_text(char* out, double value) noexcept;

}  // namespace loomtide
