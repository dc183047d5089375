#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/table.h"

// The date reading of a column: each cell read as a date, numeric dates in one order decided for
// the whole column from its own evidence.
namespace loomtide {

/// Which number of a numeric date (15/03/2024, 03/15/2024) is the day.
enum class DayOrder : std::uint8_t { day_first, month_first };

/// What reading a column's dates gave, and what it decided on the way.
struct DateReading {
    /// One cell per row: date-time cells as they were, text that spells a date as that date-time,
    /// missing for every other cell.
    ColumnPtr dates;
    /// The order numeric dates were read in, when at least one was read.
    std::optional<DayOrder> order;
    /// The order came from this computer's settings, the column proving neither.
    bool order_from_settings = false;
    /// Some numeric dates are valid only day-first and others only month-first: the column is
    /// not one notation, and all its numeric dates read as missing.
    bool orders_contradict = false;
    /// Cells that are not missing but read as missing.
    std::size_t unreadable = 0;
    /// Text cells read as month-name or numeric dates, that is, not ISO.
    std::size_t not_iso = 0;
};

/// The date reading of a column. A numeric date valid in one order only (15/03/2024 day-first,
/// 03/15/2024 month-first) proves that order for the whole column; with no proof, the order of
/// the default locale's short date pattern (day-first when it shows none); with proof of both,
/// every numeric date reads as missing. A cell is never read in another order than its
/// neighbours. Never fails.
DateReading date_reading(const Column& column);

/// The order the default locale writes numeric dates in, from its short date pattern; day-first
/// when the pattern does not tell.
DayOrder settings_day_order();

/// The lines that say what a reading decided, to follow a step's own statistics line: the order
/// numeric dates were read in (and that the computer's settings chose it), and how many values
/// could not be read when the column's numeric dates contradict each other.
std::vector<std::string> date_reading_statistics(const DateReading& reading, const std::string& column);

}  // namespace loomtide
