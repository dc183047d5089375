#include "file_io/xlsx_number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace loomtide {

namespace {

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits at a time from the right, once the length is known: most numbers in a sheet are
// short, and this is the loop that every cell of them runs.
char* write_unsigned(char* out, std::uint64_t value) noexcept {
    std::size_t length = 1;
    for (std::uint64_t bound = 10; length < 20 && value >= bound; bound *= 10) {
        ++length;
    }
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

// A whole value below 1e15, which a double holds exactly: its digits, or the scientific form
// where that is shorter ("1e+05" for 100000; a tie goes to the digits), as the shortest form is
// chosen. Zero is left to the general form, which keeps the sign of -0.
bool write_whole(char*& out, double value) noexcept {
    if (!(std::fabs(value) < 1e15)) {
        return false;
    }
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) != value || whole == 0) {
        return false;
    }
    char digits[NUMBER_TEXT_MAX];
    const std::size_t length = static_cast<std::size_t>(
        write_unsigned(digits, whole < 0 ? static_cast<std::uint64_t>(-whole) : static_cast<std::uint64_t>(whole)) -
        digits);
    std::size_t significant = length;
    while (digits[significant - 1] == '0') {
        --significant;
    }
    // Mantissa, its point when it has more than one digit, and "e+XX": the exponent is below 15.
    const std::size_t scientific = significant + (significant > 1 ? 1 : 0) + 4;
    if (whole < 0) {
        *out++ = '-';
    }
    if (length <= scientific) {
        std::memcpy(out, digits, length);
        out += length;
        return true;
    }
    *out++ = digits[0];
    if (significant > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, significant - 1);
        out += significant - 1;
    }
    const std::size_t exponent = length - 1;
    *out++ = 'e';
    *out++ = '+';
    *out++ = static_cast<char>('0' + exponent / 10);
    *out++ = static_cast<char>('0' + exponent % 10);
    return true;
}

// Most other reals in a sheet are amounts with at most two decimals. Below 1e12 such a value's
// two-decimal form is the only one that short which reads back as the value.
bool write_cents(char*& out, double value) noexcept {
    if (!(std::fabs(value) < 1e12)) {
        return false;
    }
    const double scaled = value * 100.0;
    // Any rounding of a value that has a two-decimal form finds it; the check below refuses the rest.
    const auto cents = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    if (static_cast<double>(cents) / 100.0 != value || cents % 100 == 0) {
        return false;
    }
    const std::uint64_t magnitude = cents < 0 ? static_cast<std::uint64_t>(-cents) : static_cast<std::uint64_t>(cents);
    if (cents < 0) {
        *out++ = '-';
    }
    out = write_unsigned(out, magnitude / 100);
    const auto fraction = static_cast<unsigned>(magnitude % 100);
    *out++ = '.';
    *out++ = static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) {
        *out++ = static_cast<char>('0' + fraction % 10);
    }
    return true;
}

}  // namespace

char* write_integer_text(char* out, std::int64_t value) noexcept {
    if (value < 0) {
        *out++ = '-';
        return write_unsigned(out, ~static_cast<std::uint64_t>(value) + 1);
    }
    return write_unsigned(out, static_cast<std::uint64_t>(value));
}

char* write_real_text(char* out, double value) noexcept {
    if (write_whole(out, value) || write_cents(out, value)) {
        return out;
    }
    return std::to_chars(out, out + NUMBER_TEXT_MAX, value).ptr;
}

}  // namespace loomtide
