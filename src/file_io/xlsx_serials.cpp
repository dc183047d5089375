#include "file_io/xlsx_serials.h"

namespace loomtide {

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
