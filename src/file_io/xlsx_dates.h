#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/cell.h"

namespace loomtide {

/// What a cell's number format makes of its number: a time of day shows a clock (whatever its
/// AM/PM), an elapsed time counts hours, minutes or seconds past a day ([h], [m], [s]).
enum class NumberFormatKind : std::uint8_t { number, date, time_of_day, elapsed };

/// The built-in formats: 14-22, 27-36, 45-47 and 50-58 show dates or times; 46 is elapsed.
NumberFormatKind builtin_format_kind(unsigned id) noexcept;

/// A custom format code shows a date (d, m, y with or without h, s), a time of day (only h, s
/// and minutes) or an elapsed time ([h], [m] or [s] and no date) when such tokens stand outside
/// quotes, other brackets and escapes.
NumberFormatKind format_code_kind(std::string_view code) noexcept;

/// How far a written serial may be from the value the producer meant: half a unit of its 15th
/// significant digit (Excel keeps 15), or of its last written digit when it has more.
double written_precision(std::string_view number_text, double value) noexcept;

/// A day serial (1900 system with its phantom 29 February 1900, or 1904 system) as a date-time.
/// Rounded to the microsecond, then to the millisecond or second when within `precision` days
/// of it, so a time written to the second reads back to the second. Nothing for a serial before
/// the system's start or beyond year 9999.
std::optional<DateTime> serial_to_datetime(double serial, bool date1904, double precision) noexcept;

/// An elapsed time serial as text hours:minutes:seconds (hours may pass 24; six digits of
/// microseconds only when present). Nothing for a negative serial.
std::optional<std::string> serial_to_elapsed_text(double serial, double precision);

/// The time of day of a serial as text on a 24-hour clock, hours:minutes:seconds (the day is
/// left out: 12.3 gives 07:12:00). Nothing for a negative serial.
std::optional<std::string> serial_to_clock_text(double serial, double precision);

}  // namespace loomtide
