#include "file_io/xlsx_dates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "file_io/xlsx_serials.h"

namespace loomtide {

namespace {

constexpr double MICROS_PER_DAY_REAL = static_cast<double>(MICROS_PER_DAY);

// Microseconds rounded, then snapped to a whole millisecond or second when the written
// precision cannot tell them apart.
std::int64_t snap_micros(double exact, double precision_days) noexcept {
    const double tolerance = std::max(precision_days * MICROS_PER_DAY_REAL, 1.0);
    for (const double unit : {1'000'000.0, 1'000.0}) {
        const double snapped = std::round(exact / unit) * unit;
        if (std::fabs(exact - snapped) <= tolerance) {
            return static_cast<std::int64_t>(snapped);
        }
    }
    return static_cast<std::int64_t>(std::llround(exact));
}

// The exponent's value, held within plus or minus `far`: "1.5e-2147483647" must not overflow.
std::int64_t saturated_exponent(std::string_view digits, std::int64_t far) noexcept {
    bool negative = false;
    std::size_t pos = 0;
    if (pos < digits.size() && (digits[pos] == '+' || digits[pos] == '-')) {
        negative = digits[pos] == '-';
        ++pos;
    }
    std::int64_t value = 0;
    for (; pos < digits.size() && digits[pos] >= '0' && digits[pos] <= '9'; ++pos) {
        value = std::min(value * 10 + (digits[pos] - '0'), far);
    }
    return negative ? -value : value;
}

// Hours (any number of them), minutes and seconds, with six digits of microseconds when present.
std::string clock_text(std::int64_t micros) {
    const std::int64_t seconds = micros / 1'000'000;
    const std::int64_t fraction = micros % 1'000'000;
    char buffer[48];
    if (fraction) {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld.%06lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                      static_cast<long long>(fraction));
    } else {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    }
    return buffer;
}

char lower(char ch) noexcept {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

}  // namespace

NumberFormatKind builtin_format_kind(unsigned id) noexcept {
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58)) {
        return NumberFormatKind::date;
    }
    if (id == 46) {
        return NumberFormatKind::elapsed;  // [h]:mm:ss
    }
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || id == 45 || id == 47) {
        return NumberFormatKind::time_of_day;
    }
    return NumberFormatKind::number;
}

NumberFormatKind format_code_kind(std::string_view code) noexcept {
    // The date and time letters outside quotes, brackets and escapes, one per run ("yyyy" -> y).
    std::string tokens;
    bool elapsed = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (ch == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos) {
                break;
            }
            i = close;
            continue;
        }
        if (ch == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) {
                break;
            }
            // [h], [mm], [ss]: elapsed time
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) {
                elapsed = true;
                tokens += lower(inside.front());
            }
            i = close;
            continue;
        }
        if (ch == '\\' || ch == '_' || ch == '*') {
            ++i;  // the next character is shown as is, or pads or fills
            continue;
        }
        const char letter = lower(ch);
        if (letter == 'a') {
            // AM/PM and A/P mark a 12-hour clock; their letters are no tokens
            std::string marker;
            for (std::size_t k = i; k < code.size() && k < i + 5; ++k) {
                marker += lower(code[k]);
            }
            if (marker.rfind("am/pm", 0) == 0 || marker.rfind("a/p", 0) == 0) {
                i += marker.rfind("am/pm", 0) == 0 ? 4 : 2;
                continue;
            }
        }
        if ((letter == 'd' || letter == 'm' || letter == 'y' || letter == 'h' || letter == 's') &&
            (tokens.empty() || tokens.back() != letter)) {
            tokens += letter;
        }
    }
    bool date = false;
    bool time = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        switch (tokens[i]) {
            case 'd':
            case 'y':
                date = true;
                break;
            case 'h':
            case 's':
                time = true;
                break;
            default:
                // m after hours or before seconds is minutes, otherwise the month
                if ((i > 0 && tokens[i - 1] == 'h') || (i + 1 < tokens.size() && tokens[i + 1] == 's')) {
                    time = true;
                } else {
                    date = true;
                }
        }
    }
    if (date) {
        return NumberFormatKind::date;
    }
    if (elapsed) {
        return NumberFormatKind::elapsed;
    }
    return time ? NumberFormatKind::time_of_day : NumberFormatKind::number;
}

double written_precision(std::string_view text, double value) noexcept {
    // Excel keeps 15 significant digits (and drops trailing zeros): the meant value may be half a
    // unit of the 15th digit away. A number written with more digits is as close as it says.
    // An infinity (1e385) or zero has no digit to measure.
    if (!std::isfinite(value) || value == 0.0) {
        return 0.0;
    }
    // Digit counts beyond this say nothing more about a double and cannot overflow below.
    constexpr std::int64_t FAR = 100'000;
    std::int64_t decimals = 0;
    const std::size_t point = text.find('.');
    const std::size_t exponent = text.find_first_of("eE");
    if (point != std::string_view::npos) {
        const std::size_t end = exponent == std::string_view::npos ? text.size() : exponent;
        decimals = static_cast<std::int64_t>(std::min<std::size_t>(end > point ? end - point - 1 : 0, FAR));
    }
    if (exponent != std::string_view::npos) {
        decimals -= saturated_exponent(text.substr(exponent + 1), FAR);
    }
    const auto fifteenth = static_cast<std::int64_t>(std::floor(std::log10(std::fabs(value)))) - 14;
    return 0.5 * std::pow(10.0, static_cast<double>(std::min(fifteenth, -decimals)));
}

std::optional<DateTime> serial_to_datetime(double serial, bool date1904, double precision) noexcept {
    if (!(serial >= 0.0) || serial >= LAST_SERIAL) {
        return std::nullopt;
    }
    const double day = std::floor(serial);
    const std::int64_t micros = snap_micros((serial - day) * MICROS_PER_DAY_REAL, precision);
    const std::int64_t days_since_1970 = serial_day_to_unix_day(static_cast<std::int64_t>(day), date1904);
    return DateTime{days_since_1970 * MICROS_PER_DAY + micros};
}

std::optional<std::string> serial_to_elapsed_text(double serial, double precision) {
    if (!(serial >= 0.0) || serial >= LAST_SERIAL) {
        return std::nullopt;
    }
    const double day = std::floor(serial);
    return clock_text(static_cast<std::int64_t>(day) * MICROS_PER_DAY +
                      snap_micros((serial - day) * MICROS_PER_DAY_REAL, precision));
}

std::optional<std::string> serial_to_clock_text(double serial, double precision) {
    if (!(serial >= 0.0) || serial >= LAST_SERIAL) {
        return std::nullopt;
    }
    const double day = std::floor(serial);
    // A time a hair before midnight snaps to the next day's 00:00:00, as a clock shows it.
    return clock_text(snap_micros((serial - day) * MICROS_PER_DAY_REAL, precision) % MICROS_PER_DAY);
}

}  // namespace loomtide
