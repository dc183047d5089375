#include "file_io/xlsx_serials.h"

namespace loomtide {

namespace {

constexpr std::int64_t DAYS_1899_12_30_TO_1970 = 25'569;
constexpr std::int64_t DAYS_1904_01_01_TO_1970 = 24'107;
constexpr std::int64_t PHANTOM_LEAP_DAY = 60;  // the serial of 29 February 1900, a day that never was

}  // namespace

std::int64_t serial_day_to_unix_day(std::int64_t serial_day, bool date1904) noexcept {
    if (date1904) {
        return serial_day - DAYS_1904_01_01_TO_1970;
    }
    return (serial_day < PHANTOM_LEAP_DAY ? serial_day + 1 : serial_day) - DAYS_1899_12_30_TO_1970;
}

std::optional<double> datetime_to_serial(DateTime value) noexcept {
    std::int64_t unix_day = value.micros / MICROS_PER_DAY;
    std::int64_t rest = value.micros % MICROS_PER_DAY;
    if (rest < 0) {
        unix_day -= 1;
        rest += MICROS_PER_DAY;
    }
    std::int64_t serial_day = unix_day + DAYS_1899_12_30_TO_1970;
    if (serial_day <= PHANTOM_LEAP_DAY) {
        serial_day -= 1;  // before 1 March 1900 the serials are one lower
    }
    if (serial_day < 1) {
        return std::nullopt;
    }
    // Whole days and the fraction apart, so large serials keep the time to the microsecond.
    return static_cast<double>(serial_day) + static_cast<double>(rest) / static_cast<double>(MICROS_PER_DAY);
}

}  // namespace loomtide
