#pragma once

#include <optional>
#include <string_view>

#include "core/cell.h"

// One text read as a date the way people write them: ISO, numeric day and month in either
// order, or a month's name, with an optional day name and time of day.
namespace loomtide {

/// How a date was written. Numeric dates (15/03/2024, 3-15-24, 15.03.2024) depend on the order
/// of day and month; ISO and month-name dates do not.
enum class DateNotation : std::uint8_t { iso, month_name, numeric };

/// A text that spells a date. `day_first` and `month_first` are its readings with the first
/// number as the day or as the month; both hold the one reading of an ISO or month-name date,
/// and a numeric date has at most both (05/04/2024), one (15/03/2024) or none (13/13/2024).
struct WrittenDate {
    DateNotation notation = DateNotation::iso;
    std::optional<DateTime> day_first;
    std::optional<DateTime> month_first;
};

/// The date a text spells, or nothing when it spells none. Besides ISO (2024-03-15,
/// 2024-03-15T17:05:09): numeric dates with /, - or . between day, month and a year of four or
/// two digits (00-29 are the 2000s, 30-99 the 1900s); month names and their abbreviations in
/// English, French, German, Spanish and Italian in any case (15 mars 2024, Mar 15, 2024,
/// 15-Mar-2024, 15 de marzo de 2024); an optional leading day name (Friday, March 15, 2024);
/// each optionally followed by a time (17:05, 17:05:09, 5:05 PM). White space at both ends is
/// ignored.
std::optional<WrittenDate> read_written_date(std::string_view text) noexcept;

}  // namespace loomtide
