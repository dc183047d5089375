#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The text of a number in a written sheet: the shortest form that reads back as the value, the
// one std::to_chars gives, reached by quicker paths for the numbers that sheets mostly hold.
// Every cell runs through here, so the integer paths are inline.
namespace loomtide {

/// The most bytes the functions write.
inline constexpr std::size_t NUMBER_TEXT_MAX = 24;

namespace number_text_detail {

inline constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits at a time from the right, once the length is known.
template <typename Unsigned>
char* write_digits(char* out, Unsigned value, std::size_t length) noexcept {
    char* const end = out + length;
    char* next = end;
    while (value >= 100) {
        next -= 2;
        std::memcpy(next, DIGIT_PAIRS + 2 * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(next - 2, DIGIT_PAIRS + 2 * value, 2);
    } else {
        next[-1] = static_cast<char>('0' + value);
    }
    return end;
}

}  // namespace number_text_detail

/// The number of decimal digits of `value`.
inline std::size_t decimal_length(std::uint64_t value) noexcept {
    std::size_t length = 1;
    while (value >= 10000) {
        value /= 10000;
        length += 4;
    }
    return length + (value >= 10) + (value >= 100) + (value >= 1000);
}

/// Write the number's text at `out` and return its end.
inline char* write_unsigned_text(char* out, std::uint64_t value) noexcept {
    const std::size_t length = decimal_length(value);
    // Most numbers in a sheet (positions, row numbers, counts) take the cheaper 32-bit arithmetic.
    if (value <= UINT32_MAX) {
        return number_text_detail::write_digits(out, static_cast<std::uint32_t>(value), length);
    }
    return number_text_detail::write_digits(out, value, length);
}

inline char* write_integer_text(char* out, std::int64_t value) noexcept {
    if (value < 0) {
        *out++ = '-';
        return write_unsigned_text(out, ~static_cast<std::uint64_t>(value) + 1);
    }
    return write_unsigned_text(out, static_cast<std::uint64_t>(value));
}

char* write_real_text(char* out, double value) noexcept;

}  // namespace loomtide
