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

inline constexpr std::int64_t DAYS_1899_12_30_TO_1970 = 25'569;
inline constexpr std::int64_t DAYS_1904_01_01_TO_1970 = 24'107;
inline constexpr std::int64_t PHANTOM_LEAP_DAY = 60;  // the serial of 29 February 1900, a day that never was

/// The day, counted from 1970-01-01, of a whole day serial. The 1900 system counts from
/// 1899-12-30 but believes 1900 was a leap year: serials below 60 are one day late, and its
/// phantom 29 February 1900 (serial 60) reads as 28 February. The 1904 system counts from
/// 1904-01-01 (serial 0). Defined here: a column of dates converts one per cell.
inline std::int64_t serial_day_to_unix_day(std::int64_t serial_day, bool date1904) noexcept {
    if (date1904) {
        return serial_day - DAYS_1904_01_01_TO_1970;
    }
    return (serial_day < PHANTOM_LEAP_DAY ? serial_day + 1 : serial_day) - DAYS_1899_12_30_TO_1970;
}

/// The midnight starting a whole day serial, as serial_to_datetime gives it; nothing before the
/// system's start or beyond year 9999. Most dates are written as whole days.
inline std::optional<DateTime> whole_serial_to_datetime(std::int64_t serial_day, bool date1904) noexcept {
    if (serial_day < 0 || serial_day >= static_cast<std::int64_t>(LAST_SERIAL)) {
        return std::nullopt;
    }
    return DateTime{serial_day_to_unix_day(serial_day, date1904) * MICROS_PER_DAY};
}

/// The serial of a date-time in the 1900 system, which is what workbooks are written in:
/// 1900-01-01 is 1, 1900-02-28 is 59, 1900-03-01 is 61. Nothing before 1900-01-01.
std::optional<double> datetime_to_serial(DateTime value) noexcept;

}  // namespace loomtide
