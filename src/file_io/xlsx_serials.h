#pragma once

#include <cstdint>
#include <optional>

#include "core/cell.h"

// Day serials, the numbers that workbooks store for dates: whole days since the system's start
// plus the time as a fraction of a day. Reading and writing share these rules.
namespace loomtide {

inline constexpr std::int64_t MICROS_PER_DAY = 86'400'000'000;

/// The first serial beyond the dates the program holds: 10000-01-01 in the 1900 system.
inline constexpr double LAST_SERIAL = 2'958'466.0;

/// The day, counted from 1970-01-01, of a whole day serial. The 1900 system counts from
/// 1899-12-30 but believes 1900 was a leap year: serials below 60 are one day late, and its
/// phantom 29 February 1900 (serial 60) reads as 28 February. The 1904 system counts from
/// 1904-01-01 (serial 0).
std::int64_t serial_day_to_unix_day(std::int64_t serial_day, bool date1904) noexcept;

/// The serial of a date-time in the 1900 system, which is what workbooks are written in:
/// 1900-01-01 is 1, 1900-02-28 is 59, 1900-03-01 is 61. Nothing before 1900-01-01.
std::optional<double> datetime_to_serial(DateTime value) noexcept;

}  // namespace loomtide
