/*
 * Reads a column's cells as date-times in two passes. The first pass keeps, per row, its kind and
 * both candidate readings from read_written_date, and notes whether any numeric date is valid in
 * one order only. The column's order is then chosen once: proven order, else the locale's, with
 * proof of both orders voiding every numeric date. The second pass builds the date-time column
 * from those readings and counts unreadable and non-ISO cells; date_reading_statistics turns the
 * result into report lines.
 */
#include "core/date_reading.h"

#include <cstdint>
#include <limits>
#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include "core/big_allocator.h"
#include "core/format.h"
#include "core/written_date.h"

namespace loomtide {

namespace {

// What the first pass learnt of one row.
enum class RowReading : std::uint8_t { none, fixed, numeric };

// Marks a row with no reading in both reading arrays.
constexpr std::int64_t NO_DATE = std::numeric_limits<std::int64_t>::min();

std::int64_t micros_or_none(const std::optional<DateTime>& date) noexcept {
    return date ? date->micros : NO_DATE;
}

}  // namespace

// The first unquoted day or month letter decides: "M/d/yy" gives month-first, "dd.MM.yy"
// day-first; text between apostrophes is literal and skipped.
DayOrder settings_day_order() {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale::getDefault()));
    // Only a SimpleDateFormat exposes its pattern; any other formatter falls back to day-first.
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get());
    if (simple == nullptr) {
        return DayOrder::day_first;
    }
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && c == u'd') {
            return DayOrder::day_first;
        } else if (!quoted && (c == u'M' || c == u'L')) {
            return DayOrder::month_first;
        }
    }
    return DayOrder::day_first;
}

DateReading date_reading(const Column& column) {
    DateReading reading;
    const std::size_t rows = column.size();
    // First pass: every row's reading with the first number as the day and as the month (the
    // same for dates that need no order), and what each numeric date proves.
    BigVector<RowReading> kinds(rows, RowReading::none);
    BigVector<std::int64_t> day_first(rows, NO_DATE);
    BigVector<std::int64_t> month_first(rows, NO_DATE);
    bool proves_day_first = false;
    bool proves_month_first = false;
    std::size_t numeric = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const CellRef cell = column.cell(row);
        if (cell.kind() == CellKind::datetime) {
            kinds[row] = RowReading::fixed;
            // Stored in both arrays because the second pass reads fixed rows from day_first.
            day_first[row] = month_first[row] = cell.as_datetime().micros;
            continue;
        }
        if (cell.kind() != CellKind::text) {
            continue;
        }
        const auto written = read_written_date(cell.as_text());
        if (!written) {
            continue;
        }
        day_first[row] = micros_or_none(written->day_first);
        month_first[row] = micros_or_none(written->month_first);
        if (written->notation != DateNotation::numeric) {
            kinds[row] = RowReading::fixed;
            // Of the fixed notations, only month-name dates count as not ISO here; numeric dates
            // are counted after the second pass.
            reading.not_iso += written->notation == DateNotation::month_name ? 1 : 0;
            continue;
        }
        kinds[row] = RowReading::numeric;
        ++numeric;
        // A date valid in one order only, such as 15/03/2024 (no month 15), proves that order.
        proves_day_first = proves_day_first || (written->day_first && !written->month_first);
        proves_month_first = proves_month_first || (written->month_first && !written->day_first);
    }

    reading.orders_contradict = proves_day_first && proves_month_first;
    DayOrder order = proves_month_first ? DayOrder::month_first : DayOrder::day_first;
    // The settings are asked only when numeric dates exist and all are ambiguous, such as
    // 03/04/2024.
    if (numeric > 0 && !proves_day_first && !proves_month_first) {
        order = settings_day_order();
        reading.order_from_settings = true;
    }

    // Second pass: every numeric date in the one order, or none of them when the column
    // contradicts itself.
    ColumnBuilder builder(rows);
    std::size_t numeric_read = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        std::int64_t micros = NO_DATE;
        if (kinds[row] == RowReading::fixed) {
            micros = day_first[row];
        } else if (kinds[row] == RowReading::numeric && !reading.orders_contradict) {
            micros = order == DayOrder::day_first ? day_first[row] : month_first[row];
            numeric_read += micros != NO_DATE ? 1 : 0;
        }
        if (micros != NO_DATE) {
            builder.append_datetime(DateTime{micros});
        } else {
            builder.append_missing();
            // Cells missing in the input stay missing uncounted; numbers, booleans and unreadable
            // text count.
            reading.unreadable += column.is_missing(row) ? 0 : 1;
        }
    }
    reading.not_iso += numeric_read;
    if (numeric_read > 0) {
        reading.order = order;
    } else {
        // With no numeric date read, no order is reported, so the settings flag is cleared too.
        reading.order_from_settings = false;
    }
    reading.dates = builder.finish(ColumnKind::datetime);
    return reading;
}

std::vector<std::string> date_reading_statistics(const DateReading& reading, const std::string& column) {
    std::vector<std::string> lines;
    if (reading.order) {
        lines.push_back("Dates in \"" + column + "\" read as " +
                        (*reading.order == DayOrder::day_first ? "day/month/year" : "month/day/year") +
                        (reading.order_from_settings ? " (from this computer's settings)" : ""));
    }
    // This count covers every non-missing cell read as missing, not only the contradicting numeric
    // dates.
    if (reading.orders_contradict) {
        lines.push_back(group_thousands(static_cast<std::int64_t>(reading.unreadable)) + " values in \"" + column +
                        "\" could not be read as dates");
    }
    return lines;
}

}  // namespace loomtide
