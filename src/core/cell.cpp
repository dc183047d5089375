/*
 * Converts between microsecond date-times and calendar fields, names the cell and column kinds,
 * and gives Cell its copy and move behaviour. A Cell keeps its text in its own string and a
 * CellRef view of it. Constructing a Cell from a view, copying it or moving it first places the
 * string and then calls rebind, so the view points at this cell's buffer and not at the source's.
 */
#include "core/cell.h"

#include <cmath>

namespace loomtide {

const char* column_kind_name(ColumnKind kind) noexcept {
    switch (kind) {
        case ColumnKind::integer:
            return "integer";
        case ColumnKind::real:
            return "real";
        case ColumnKind::boolean:
            return "boolean";
        case ColumnKind::datetime:
            return "datetime";
        case ColumnKind::text:
            return "text";
    }
    // Reached only for a value outside the enumerators, which is named as text.
    return "text";
}

const char* cell_kind_name(CellKind kind) noexcept {
    switch (kind) {
        case CellKind::missing:
            return "missing";
        case CellKind::integer:
            return "integer";
        case CellKind::real:
            return "real";
        case CellKind::boolean:
            return "boolean";
        case CellKind::text:
            return "text";
        case CellKind::datetime:
            return "datetime";
    }
    return "missing";
}

namespace {

constexpr std::int64_t micros_per_second = 1'000'000;
constexpr std::int64_t micros_per_day = 86'400 * micros_per_second;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) noexcept {
    // Years are counted from March, so February and its leap day end the year; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Subtracting 399 first makes the division round down for negative years instead of toward
    // zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil: it splits the day count into eras of 146097 days, then years, a
// March-based day of year and a month, and moves January and February back into the next calendar
// year.
void civil_from_days(std::int64_t z, int& year, int& month, int& day) noexcept {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

bool is_leap(int year) noexcept {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

bool is_valid_civil(const CivilDateTime& c) noexcept {
    static constexpr int days_in_month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1) {
        return false;
    }
    // Example: 2024-02-29 passes, while 2023-02-29 and 1900-02-29 fail, since 1900 is divisible by
    // 100 but not by 400.
    const int limit = days_in_month[c.month - 1] + (c.month == 2 && is_leap(c.year) ? 1 : 0);
    return c.day <= limit && c.hour >= 0 && c.hour < 24 && c.minute >= 0 && c.minute < 60 && c.second >= 0 &&
           c.second < 60 && c.microsecond >= 0 && c.microsecond < 1'000'000;
}

// Checks nothing itself; parse_date_text calls it only after is_valid_civil has accepted the
// fields.
DateTime to_datetime(const CivilDateTime& c) noexcept {
    const std::int64_t days = days_from_civil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day));
    const std::int64_t seconds = c.hour * 3600LL + c.minute * 60LL + c.second;
    return DateTime{days * micros_per_day + seconds * micros_per_second + c.microsecond};
}

CivilDateTime to_civil(DateTime value) noexcept {
    // Division truncates toward zero, so an instant before 1970 leaves a negative remainder, and
    // one day is borrowed. Example: micros -1 gives days 0 and rest -1, which become day -1 and
    // rest 86 399 999 999, that is 1969-12-31 23:59:59.999999.
    std::int64_t days = value.micros / micros_per_day;
    std::int64_t rest = value.micros % micros_per_day;
    if (rest < 0) {
        rest += micros_per_day;
        --days;
    }
    CivilDateTime c;
    civil_from_days(days, c.year, c.month, c.day);
    const std::int64_t seconds = rest / micros_per_second;
    c.microsecond = static_cast<int>(rest % micros_per_second);
    c.hour = static_cast<int>(seconds / 3600);
    c.minute = static_cast<int>(seconds / 60 % 60);
    c.second = static_cast<int>(seconds % 60);
    return c;
}

// The text is copied into storage_ so the cell stays valid after the viewed storage is gone.
Cell::Cell(const CellRef& ref) : ref_(ref) {
    if (ref.kind() == CellKind::text) {
        storage_.assign(ref.as_text());
        rebind();
    }
}

Cell Cell::text(std::string value) {
    Cell c;
    c.storage_ = std::move(value);
    c.ref_ = CellRef::text(c.storage_);
    return c;
}

// The copied view still points at other's buffer until rebind aims it at this cell's copy.
Cell::Cell(const Cell& other) : ref_(other.ref_), storage_(other.storage_) {
    rebind();
}

Cell& Cell::operator=(const Cell& other) {
    if (this != &other) {
        ref_ = other.ref_;
        storage_ = other.storage_;
        rebind();
    }
    return *this;
}

// A moved string may change address, because short strings live inside the object, so the view is
// rebound here too.
Cell::Cell(Cell&& other) noexcept : ref_(other.ref_), storage_(std::move(other.storage_)) {
    rebind();
}

Cell& Cell::operator=(Cell&& other) noexcept {
    ref_ = other.ref_;
    storage_ = std::move(other.storage_);
    rebind();
    return *this;
}

// Only text views are rebound; every other kind carries its value inside the view.
void Cell::rebind() noexcept {
    if (ref_.kind() == CellKind::text) {
        ref_ = CellRef::text(storage_);
    }
}

}  // namespace loomtide
