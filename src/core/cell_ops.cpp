/*
 * Holds the shared rules for comparing, hashing and printing cell values and for reading numbers
 * and dates out of text. compare_cells orders kinds as numbers, booleans, date-times, text and
 * then missing. cells_equal and cell_hash agree across integer and real, so 3 and 3.0 are equal
 * and hash alike, as a hash table keyed with these two needs. append_text_form writes the text
 * form that text_form wraps, using append_real_text_form and format_datetime. parse_decimal feeds
 * numeric_reading, which rebuilds a column through ColumnBuilder.
 */
#include "core/cell_ops.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fast_float/fast_float.h>

#include "core/text.h"

namespace loomtide {

namespace {

bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Whether a double is whole and inside the 64-bit integer range, so that it can equal an integer.
std::optional<std::int64_t> as_exact_integer(double value) noexcept {
    // NaN and infinities fail isfinite, and a fraction differs from its truncation. So 2.5 is
    // rejected, while -0.0 passes and gives 0.
    if (!std::isfinite(value) || value != std::trunc(value)) {
        return std::nullopt;
    }
    // 2^63 is exactly representable; everything below it converts exactly.
    if (value < -9223372036854775808.0 || value >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

// Integers and reals share rank 0, so they are ordered by value and not by kind.
int kind_rank(CellKind kind) noexcept {
    switch (kind) {
        case CellKind::integer:
        case CellKind::real:
            return 0;
        case CellKind::boolean:
            return 1;
        case CellKind::datetime:
            return 2;
        case CellKind::text:
            return 3;
        case CellKind::missing:
            return 4;
    }
    return 4;
}

int compare_numbers(const CellRef& a, const CellRef& b) noexcept {
    if (a.kind() == CellKind::integer && b.kind() == CellKind::integer) {
        return a.as_integer() < b.as_integer() ? -1 : a.as_integer() > b.as_integer() ? 1 : 0;
    }
    if (a.kind() == CellKind::real && b.kind() == CellKind::real) {
        return a.as_real() < b.as_real() ? -1 : a.as_real() > b.as_real() ? 1 : 0;
    }
    // An integer against a real: compare exactly, not through a rounding conversion.
    const bool a_is_int = a.kind() == CellKind::integer;
    // Exactly one side is an integer here, because both-integer and both-real pairs returned
    // above.
    const std::int64_t i = a_is_int ? a.as_integer() : b.as_integer();
    const double r = a_is_int ? b.as_real() : a.as_real();
    int int_vs_real;
    // Infinities and reals at or beyond plus or minus 2^63 lie past every int64, so the order is
    // known without converting them.
    if (std::isinf(r)) {
        int_vs_real = r > 0 ? -1 : 1;
    } else if (r >= 9223372036854775808.0) {
        int_vs_real = -1;
    } else if (r < -9223372036854775808.0) {
        int_vs_real = 1;
    } else {
        // Otherwise the real's floor fits int64 exactly. The integer is compared with that floor,
        // and on a tie the real is larger only if it has a fraction. Example: 3 against 3.5 floors
        // to 3, ties, and gives -1; -4 against -3.5 floors to -4 and also gives -1.
        const double whole = std::floor(r);
        const auto w = static_cast<std::int64_t>(whole);
        if (i < w) {
            int_vs_real = -1;
        } else if (i > w) {
            int_vs_real = 1;
        } else {
            int_vs_real = r > whole ? -1 : 0;
        }
    }
    // int_vs_real is the integer measured against the real, so it is negated when the real came
    // first.
    return a_is_int ? int_vs_real : -int_vs_real;
}

void append_two(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// Reads exactly `count` digits at `pos`.
bool read_digits(std::string_view text, std::size_t& pos, int count, int& value) noexcept {
    // pos moves only on success, and value may be partly written when a non-digit stops the read.
    if (pos + static_cast<std::size_t>(count) > text.size()) {
        return false;
    }
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (!is_digit(c)) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(count);
    return true;
}

}  // namespace

bool is_blank(const CellRef& cell) noexcept {
    if (cell.is_missing()) {
        return true;
    }
    return cell.kind() == CellKind::text && is_blank_text(cell.as_text());
}

// Uses the shortest digits that read back to the same double. Exponents from -4 to 15 are written
// plainly, with at least one digit after the point. All others are written in scientific form,
// with an exponent of at least two digits.
void append_real_text_form(std::string& out, double value) {
    if (std::isinf(value)) {
        out += value > 0 ? "inf" : "-inf";
        return;
    }
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    // Shortest round-trip digits, then laid out the way the text form wants them; everything on
    // the stack, as a CSV export writes a million of these.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    // The digits before 'e' are gathered without the point, and trailing zeros are dropped.
    // Example: 1234.5 gives 1.2345e+03, that is digits 12345 and exponent 3.
    const auto e = sci.find('e');
    char digit_buffer[32];
    std::size_t count = 0;
    for (char c : sci.substr(0, e)) {
        if (c != '.') {
            digit_buffer[count++] = c;
        }
    }
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a '+' after 'e' is skipped.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    while (count > 1 && digit_buffer[count - 1] == '0') {
        --count;
    }
    const std::string_view digits(digit_buffer, count);
    // Zero prints as 0.0. A negative zero keeps the minus already written and prints -0.0.
    if (digits == "0") {
        out += "0.0";
        return;
    }
    // Example: 1e16 has exponent 16 and prints as 1e+16, and 0.00001 has exponent -5 and prints as
    // 1e-05.
    if (exponent < -4 || exponent >= 16) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) {
            out += '0';
        }
        char magnitude_text[8];
        const auto written = std::to_chars(magnitude_text, magnitude_text + sizeof magnitude_text, magnitude);
        out.append(magnitude_text, written.ptr);
        return;
    }
    // Example: 0.00012 has digits 12 and exponent -4, so three zeros follow the point before the
    // digits.
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return;
    }
    // whole_digits is the count of digits before the point. 100.0 has digits 1 and exponent 2, so
    // it is padded to 100 and gets .0; 1234.5 splits into 1234 and 5.
    const auto whole_digits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole_digits) {
        out += digits;
        out.append(whole_digits - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, whole_digits);
        out += '.';
        out += digits.substr(whole_digits);
    }
}

std::string format_real(double value) {
    std::string out;
    append_real_text_form(out, value);
    return out;
}

// Writes YYYY-MM-DD HH:MM:SS, with a six-digit fraction only when the microseconds are not zero;
// 26 characters fit the longest form.
std::string format_datetime(DateTime value) {
    const CivilDateTime c = to_civil(value);
    std::string out;
    out.reserve(26);
    char year[8];
    std::snprintf(year, sizeof year, "%04d", c.year);
    out += year;
    out += '-';
    append_two(out, c.month);
    out += '-';
    append_two(out, c.day);
    out += ' ';
    append_two(out, c.hour);
    out += ':';
    append_two(out, c.minute);
    out += ':';
    append_two(out, c.second);
    if (c.microsecond != 0) {
        char micro[8];
        std::snprintf(micro, sizeof micro, "%06d", c.microsecond);
        out += '.';
        out += micro;
    }
    return out;
}

void append_text_form(std::string& out, const CellRef& cell) {
    switch (cell.kind()) {
        // A missing cell adds nothing, so its text form is empty.
        case CellKind::missing:
            return;
        case CellKind::integer: {
            char buffer[24];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, cell.as_integer());
            out.append(buffer, result.ptr);
            return;
        }
        case CellKind::real:
            append_real_text_form(out, cell.as_real());
            return;
        case CellKind::boolean:
            out += cell.as_boolean() ? "True" : "False";
            return;
        case CellKind::text:
            out += cell.as_text();
            return;
        case CellKind::datetime:
            out += format_datetime(cell.as_datetime());
            return;
    }
}

std::string text_form(const CellRef& cell) {
    std::string out;
    append_text_form(out, cell);
    return out;
}

std::optional<ParsedNumber> parse_decimal(std::string_view text) noexcept {
    text = trim_whitespace(text);
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    const std::size_t int_start = pos;
    while (pos < text.size() && is_digit(text[pos])) {
        ++pos;
    }
    const std::size_t int_digits = pos - int_start;
    std::size_t frac_digits = 0;
    bool has_point = false;
    if (pos < text.size() && text[pos] == '.') {
        has_point = true;
        ++pos;
        const std::size_t frac_start = pos;
        while (pos < text.size() && is_digit(text[pos])) {
            ++pos;
        }
        frac_digits = pos - frac_start;
    }
    if (int_digits == 0 && frac_digits == 0) {
        return std::nullopt;
    }
    bool has_exponent = false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        has_exponent = true;
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            ++pos;
        }
        const std::size_t exp_start = pos;
        while (pos < text.size() && is_digit(text[pos])) {
            ++pos;
        }
        if (pos == exp_start) {
            return std::nullopt;
        }
    }
    // Any other trailing character rejects the text, as in 12abc or 1,000.
    if (pos != text.size()) {
        return std::nullopt;
    }
    ParsedNumber parsed;
    // fast_float does not take a leading plus sign.
    const std::string_view unsigned_text = text.front() == '+' ? text.substr(1) : text;
    const auto answer =
        fast_float::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), parsed.value);
    // An out-of-range value such as 1e999 is still accepted as a number.
    if (answer.ec != std::errc() && answer.ec != std::errc::result_out_of_range) {
        return std::nullopt;
    }
    // Only a text with no point and no exponent can be integral, and only if it fits int64. So 12
    // is integral, while 12.0 is not, and neither is a twenty-digit integer, which keeps only its
    // double value.
    if (!has_point && !has_exponent) {
        const auto int_answer =
            std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), parsed.integer);
        parsed.integral = int_answer.ec == std::errc() && int_answer.ptr == unsigned_text.data() + unsigned_text.size();
    }
    return parsed;
}

// Reads a four-digit year, then month and day joined by the same separator, '-' or '/'. A time may
// follow after a space or 'T': hours and minutes, optional seconds, and an optional fraction after
// '.' or ','. A final 'Z' is allowed only after a time and shifts nothing. Example:
// 2024/3/5T07:08:09,5Z gives 2024-03-05 07:08:09.500000.
std::optional<DateTime> parse_date_text(std::string_view text) noexcept {
    text = trim_whitespace(text);
    CivilDateTime c;
    std::size_t pos = 0;
    if (!read_digits(text, pos, 4, c.year) || pos >= text.size() || (text[pos] != '-' && text[pos] != '/')) {
        return std::nullopt;
    }
    const char separator = text[pos++];
    // Month and day may have one or two digits (2024-3-5 as well as 2024-03-05).
    const auto read_short = [&](int& value) {
        if (pos >= text.size() || !is_digit(text[pos])) {
            return false;
        }
        value = text[pos++] - '0';
        if (pos < text.size() && is_digit(text[pos])) {
            value = value * 10 + (text[pos++] - '0');
        }
        return true;
    };
    if (!read_short(c.month) || pos >= text.size() || text[pos] != separator) {
        return std::nullopt;
    }
    ++pos;
    if (!read_short(c.day)) {
        return std::nullopt;
    }
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T') {
            return std::nullopt;
        }
        ++pos;
        if (!read_digits(text, pos, 2, c.hour) || pos >= text.size() || text[pos] != ':') {
            return std::nullopt;
        }
        ++pos;
        if (!read_digits(text, pos, 2, c.minute)) {
            return std::nullopt;
        }
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!read_digits(text, pos, 2, c.second)) {
                return std::nullopt;
            }
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                int digits = 0;
                int micro = 0;
                // Digits past the sixth are read and dropped, which truncates to microseconds.
                // Fewer digits are scaled up, so .5 becomes 500000.
                while (pos < text.size() && is_digit(text[pos])) {
                    if (digits < 6) {
                        micro = micro * 10 + (text[pos] - '0');
                        ++digits;
                    }
                    ++pos;
                }
                if (digits == 0) {
                    return std::nullopt;
                }
                for (; digits < 6; ++digits) {
                    micro *= 10;
                }
                c.microsecond = micro;
            }
        }
        if (pos < text.size() && text[pos] == 'Z') {
            ++pos;
        }
        if (pos != text.size()) {
            return std::nullopt;
        }
    }
    // Ranges are checked only here, so 2023-02-30 and 24:00 parse but are rejected at this point.
    if (!is_valid_civil(c)) {
        return std::nullopt;
    }
    return to_datetime(c);
}

// Integer and real columns are copied cell by cell and keep their kind. In any other column, text
// goes through parse_decimal, numbers are kept, and booleans, date-times, missing cells and
// unreadable text become missing.
ColumnPtr numeric_reading(const Column& column) {
    ColumnBuilder builder(column.size());
    if (column.kind() == ColumnKind::integer || column.kind() == ColumnKind::real) {
        for (std::size_t row = 0; row < column.size(); ++row) {
            builder.append(column.cell(row));
        }
        return builder.finish(column.kind());
    }
    for (std::size_t row = 0; row < column.size(); ++row) {
        const CellRef cell = column.cell(row);
        switch (cell.kind()) {
            case CellKind::integer:
                builder.append_integer(cell.as_integer());
                break;
            case CellKind::real:
                builder.append_real(cell.as_real());
                break;
            case CellKind::text: {
                const auto parsed = parse_decimal(cell.as_text());
                if (!parsed) {
                    builder.append_missing();
                } else if (parsed->integral) {
                    builder.append_integer(parsed->integer);
                } else {
                    builder.append_real(parsed->value);
                }
                break;
            }
            default:
                builder.append_missing();
                break;
        }
    }
    // The builder settles the kind: integral when every readable cell is a whole number, however
    // many cells became missing; real when any is not, or when nothing was readable. An empty
    // column has no cell that is not whole.
    return builder.finish(ColumnKind::integer);
}

bool cells_equal(const CellRef& a, const CellRef& b) noexcept {
    // Numbers are compared by value before kinds are checked, so integer 3 equals real 3.0.
    if (a.is_number() && b.is_number()) {
        return compare_numbers(a, b) == 0;
    }
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
        case CellKind::missing:
            return true;
        case CellKind::boolean:
        case CellKind::datetime:
            return a.as_integer() == b.as_integer();
        case CellKind::text:
            return a.as_text() == b.as_text();
        default:
            return false;
    }
}

// Cells that cells_equal accepts hash alike, because a whole real hashes as the integer it equals.
// Booleans and date-times mix in a constant and add an offset, so they do not simply reuse the
// hash of the same integer.
std::uint64_t cell_hash(const CellRef& cell) noexcept {
    switch (cell.kind()) {
        case CellKind::missing:
            return 0x9e3779b97f4a7c15ULL;
        case CellKind::integer:
            return mix_hash(static_cast<std::uint64_t>(cell.as_integer()));
        case CellKind::real: {
            if (const auto whole = as_exact_integer(cell.as_real())) {
                return mix_hash(static_cast<std::uint64_t>(*whole));
            }
            return mix_hash(std::bit_cast<std::uint64_t>(cell.as_real()) ^ 0x5bd1e995ULL);
        }
        case CellKind::boolean:
            return mix_hash(static_cast<std::uint64_t>(cell.as_integer()) ^ 0xb01ea9ULL) + 1;
        case CellKind::datetime:
            return mix_hash(static_cast<std::uint64_t>(cell.as_integer()) ^ 0xda7e7153ULL) + 2;
        case CellKind::text:
            return hash_bytes(cell.as_text());
    }
    return 0;
}

int compare_cells(const CellRef& a, const CellRef& b) noexcept {
    const int rank_a = kind_rank(a.kind());
    const int rank_b = kind_rank(b.kind());
    if (rank_a != rank_b) {
        return rank_a < rank_b ? -1 : 1;
    }
    switch (a.kind()) {
        case CellKind::integer:
        case CellKind::real:
            return compare_numbers(a, b);
        case CellKind::boolean:
        case CellKind::datetime:
            return a.as_integer() < b.as_integer() ? -1 : a.as_integer() > b.as_integer() ? 1 : 0;
        case CellKind::text: {
            // UTF-8 byte order is code point order.
            const int c = a.as_text().compare(b.as_text());
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        case CellKind::missing:
            return 0;
    }
    return 0;
}

// Missing cells sort last in both directions. A present cell comes before a missing one, and
// neither of two missing cells comes before the other; only present cells follow the ascending
// flag.
bool cell_order_before(const CellRef& a, const CellRef& b, bool ascending) noexcept {
    if (a.is_missing() || b.is_missing()) {
        return !a.is_missing() && b.is_missing();
    }
    const int c = compare_cells(a, b);
    return ascending ? c < 0 : c > 0;
}

}  // namespace loomtide
