#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_hash.h"
#include "core/cell.h"
#include "core/table.h"

// The shared operations on cells and columns that every step, reader and writer relies on.
namespace loomtide {

/// A cell holds no value.
inline bool is_missing(const CellRef& cell) noexcept {
    return cell.is_missing();
}

/// Missing, or text that is empty or only Unicode white space. Numbers, booleans and
/// date-times are never blank.
bool is_blank(const CellRef& cell) noexcept;

/// The text form of a non-missing cell: 42, 3.0, 1e-05, True, 2024-03-31 00:00:00, text as is.
/// A missing cell gives the empty string.
std::string text_form(const CellRef& cell);

/// Appends the text form to `out` without building a temporary string.
void append_text_form(std::string& out, const CellRef& cell);

/// What previews show: empty for a missing cell, else the text form.
inline std::string preview_text(const CellRef& cell) {
    return text_form(cell);
}

/// The shortest decimal that reads back as the same double, whole values with ".0",
/// exponents of at least two digits outside [1e-4, 1e16), inf and -inf.
std::string format_real(double value);
/// The same, appended to `out`.
void append_real_text_form(std::string& out, double value);

/// Year-month-day hours:minutes:seconds, with six digits of microseconds only when present.
std::string format_datetime(DateTime value);

/// A decimal number after trimming: optional sign, digits with optional point and fraction
/// (or a point and digits), optional exponent. `integral` tells whether it was written as a
/// whole number without point or exponent and fits in 64 bits.
struct ParsedNumber {
    double value = 0.0;
    std::int64_t integer = 0;
    bool integral = false;
};
std::optional<ParsedNumber> parse_decimal(std::string_view text) noexcept;

/// A text that spells an ISO date, optionally with a time: 2024-03-31, 2024-03-31 17:05,
/// 2024-03-31T17:05:09.25, also with slashes (2024/03/31). White space at both ends is ignored.
/// The other ways people write dates are read by read_written_date (core/written_date.h).
std::optional<DateTime> parse_date_text(std::string_view text) noexcept;

/// The numeric reading of a column: numbers stay, numeric text becomes its number, every other
/// cell becomes missing. Integral when every readable cell is an integer or whole-number text,
/// whatever cells become missing (1, "2" and "x" read as 1, 2 and missing); otherwise real.
ColumnPtr numeric_reading(const Column& column);

/// Whether a column is of kind text.
inline bool is_text_column(const Column& column) noexcept {
    return column.kind() == ColumnKind::text;
}

/// Cell equality for duplicates and keys: missing equals missing, 1 equals 1.0, text exactly,
/// booleans and date-times by value; a boolean never equals a number.
bool cells_equal(const CellRef& a, const CellRef& b) noexcept;

/// A hash consistent with cells_equal (1 and 1.0 hash alike).
std::uint64_t cell_hash(const CellRef& cell) noexcept;

/// Three-way cell order of two non-missing cells: numbers by value, booleans false first,
/// date-times chronologically, texts by code points. Across kinds: numbers, then booleans,
/// then date-times, then texts. Returns <0, 0 or >0.
int compare_cells(const CellRef& a, const CellRef& b) noexcept;

/// Whether `a` comes before `b` in ascending or descending cell order; missing cells come last
/// in both directions. Use with a stable sort.
bool cell_order_before(const CellRef& a, const CellRef& b, bool ascending) noexcept;

}  // namespace loomtide
