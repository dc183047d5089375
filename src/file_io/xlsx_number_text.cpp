#include "file_io/xlsx_number_text.h"

#include <charconv>
#include <cmath>

namespace loomtide {

namespace {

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
    const std::uint64_t magnitude =
        whole < 0 ? ~static_cast<std::uint64_t>(whole) + 1 : static_cast<std::uint64_t>(whole);
    if (whole < 0) {
        *out++ = '-';
    }
    // The scientific form, mantissa, its point when it has more than one digit, and "e+XX" (the
    // exponent is below 15), is shorter only past four trailing zeros, or five after one digit.
    std::uint64_t mantissa = magnitude;
    std::size_t zeros = 0;
    while (zeros < 6 && mantissa % 10 == 0) {
        mantissa /= 10;
        ++zeros;
    }
    if (zeros <= 4 || (zeros == 5 && mantissa >= 10)) {
        out = write_unsigned_text(out, magnitude);
        return true;
    }
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        ++zeros;
    }
    char digits[NUMBER_TEXT_MAX];
    const std::size_t significant = static_cast<std::size_t>(write_unsigned_text(digits, mantissa) - digits);
    *out++ = digits[0];
    if (significant > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, significant - 1);
        out += significant - 1;
    }
    const std::size_t exponent = significant - 1 + zeros;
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
    out = write_unsigned_text(out, magnitude / 100);
    const auto fraction = static_cast<unsigned>(magnitude % 100);
    *out++ = '.';
    *out++ = static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) {
        *out++ = static_cast<char>('0' + fraction % 10);
    }
    return true;
}

}  // namespace

char* write_real_text(char* out, double value) noexcept {
    if (write_whole(out, value) || write_cents(out, value)) {
        return out;
    }
    return std::to_chars(out, out + NUMBER_TEXT_MAX, value).ptr;
}

}  // namespace loomtide
