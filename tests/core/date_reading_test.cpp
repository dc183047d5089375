#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <unicode/locid.h>

#include "core/cell_ops.h"
#include "core/date_reading.h"
#include "core/written_date.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
using Texts = std::vector<std::string>;

// A reading as its text form, "-" for none.
std::string shown(const std::optional<DateTime>& date) {
    return date ? format_datetime(*date) : "-";
}

struct WrittenCase {
    std::string text;
    std::string day_first;    // "-" when not valid day-first
    std::string month_first;  // "-" when not valid month-first; "" for no date at all
};

TEST(WrittenDate, ReadsEveryNotationAndLanguageWithBothReadingsOfNumericDates) {
    const std::string mar15 = "2024-03-15 00:00:00";
    const std::vector<WrittenCase> cases = {
        // ISO, as before.
        {"2024-03-15", mar15, mar15},
        {" 2024-03-15T17:05:09 ", "2024-03-15 17:05:09", "2024-03-15 17:05:09"},
        // Numbers with / - or ., either order; one order alone is valid when a number is above 12.
        {"15/03/2024", mar15, "-"},
        {"03/15/2024", "-", mar15},
        {"15.03.2024", mar15, "-"},
        {"3-15-2024", "-", mar15},
        {"05/04/2024", "2024-04-05 00:00:00", "2024-05-04 00:00:00"},
        // Two-digit years: 00-29 the 2000s, 30-99 the 1900s.
        {"15/03/24", mar15, "-"},
        {"15-03-29", "2029-03-15 00:00:00", "-"},
        {"15.03.30", "1930-03-15 00:00:00", "-"},
        {"01/02/99", "1999-02-01 00:00:00", "1999-01-02 00:00:00"},
        // Month names and abbreviations, any case, with or without the day's name.
        {"Mar 15, 2024", mar15, mar15},
        {"MARCH 15th 2024", mar15, mar15},
        {"15-Mar-2024", mar15, mar15},
        {"15-mar-24", mar15, mar15},
        {"Friday, March 15, 2024", mar15, mar15},
        {"Sept. 1, 2024", "2024-09-01 00:00:00", "2024-09-01 00:00:00"},
        {"15 mars 2024", mar15, mar15},
        {"vendredi 15 mars 2024", mar15, mar15},
        {"1er FÉVR. 2024", "2024-02-01 00:00:00", "2024-02-01 00:00:00"},
        {"15 août 2024", "2024-08-15 00:00:00", "2024-08-15 00:00:00"},
        {"15. März 2024", mar15, mar15},
        {"Freitag, 15. MÄRZ 2024", mar15, mar15},
        {"3. Okt. 24", "2024-10-03 00:00:00", "2024-10-03 00:00:00"},
        {"15 de marzo de 2024", mar15, mar15},
        {"viernes, 15 de marzo de 2024", mar15, mar15},
        {"15-ene-2024", "2024-01-15 00:00:00", "2024-01-15 00:00:00"},
        // "mar" is a month and, in French, Spanish and Italian, Tuesday.
        {"mar 13 ago 2024", "2024-08-13 00:00:00", "2024-08-13 00:00:00"},
        {"15 marzo 2024", mar15, mar15},
        {"venerdì 15 marzo 2024", mar15, mar15},
        {"15 dic 2024", "2024-12-15 00:00:00", "2024-12-15 00:00:00"},
        // Times of day, 24-hour and 12-hour.
        {"15/03/2024 17:05", "2024-03-15 17:05:00", "-"},
        {"15/03/2024 17:05:09", "2024-03-15 17:05:09", "-"},
        {"Mar 15, 2024 5:05 PM", "2024-03-15 17:05:00", "2024-03-15 17:05:00"},
        {"15 mars 2024 12:30 am", "2024-03-15 00:30:00", "2024-03-15 00:30:00"},
        {"03/15/2024, 12:05 p.m.", "-", "2024-03-15 12:05:00"},
        {"Friday, March 15, 2024 at 9:05:09 AM", "2024-03-15 09:05:09", "2024-03-15 09:05:09"},
        // Numbers that are no date in either order: read, but proving nothing.
        {"13/13/2024", "-", "-"},
        {"31/02/2024", "-", "-"},
        // Texts that look like dates but are not.
        {"1-1", "", ""},
        {"2024", "", ""},
        {"Mars attack", "", ""},
        {"March 2024", "", ""},
        {"15 mars", "", ""},
        {"15 mars x2024", "", ""},
        {"15/03-2024", "", ""},
        {"15/03/2024 25:00", "", ""},
        {"Mar 15, 2024 13:05 PM", "", ""},
        {"15/03/2024 17:5", "", ""},
        {"15/03/2024 017:05", "", ""},
        {"5:05 PM", "", ""},
        {"Friday", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const auto written = read_written_date(c.text);
        if (c.month_first.empty()) {
            EXPECT_FALSE(written.has_value()) << "\"" << c.text << "\" was read as a date";
            continue;
        }
        ASSERT_TRUE(written.has_value()) << "\"" << c.text << "\" was not read as a date";
        EXPECT_EQ(shown(written->day_first), c.day_first) << c.text;
        EXPECT_EQ(shown(written->month_first), c.month_first) << c.text;
    }
}

// Sets ICU's default locale for one test and puts the previous one back.
class DefaultLocale {
public:
    explicit DefaultLocale(const char* name) : previous_(icu::Locale::getDefault()) { set(icu::Locale(name)); }
    ~DefaultLocale() { set(previous_); }

private:
    static void set(const icu::Locale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale, status);
        EXPECT_TRUE(U_SUCCESS(status));
    }
    icu::Locale previous_;
};

struct ColumnCase {
    const char* locale;
    std::vector<Cell> cells;
    Texts expected;  // one reading per cell, "-" for missing
    Texts lines;     // the statistics lines for a column named "Date"
};

Texts readings(const DateReading& reading) {
    Texts texts;
    for (std::size_t row = 0; row < reading.dates->size(); ++row) {
        texts.push_back(reading.dates->is_missing(row) ? "-" : text_form(reading.dates->cell(row)));
    }
    return texts;
}

TEST(DateReading, DecidesOneOrderPerColumnFromItsEvidenceThenFromTheSettings) {
    const std::vector<ColumnCase> cases = {
        // One cell proves day-first: every numeric date reads day-first, even the one that a
        // month-first reading would also take.
        {"en_US",
         {T("05/04/2024"), T("15/03/2024"), M(), T("2024-01-02"), T("Mar 1, 2024"), D(2020, 1, 2)},
         {"2024-04-05 00:00:00", "2024-03-15 00:00:00", "-", "2024-01-02 00:00:00", "2024-03-01 00:00:00",
          "2020-01-02 00:00:00"},
         {"Dates in \"Date\" read as day/month/year"}},
        {"fr_FR",
         {T("05/04/2024"), T("03/15/2024 5:05 PM"), T("31/02/2024")},
         {"2024-05-04 00:00:00", "2024-03-15 17:05:00", "-"},
         {"Dates in \"Date\" read as month/day/year"}},
        // No proof: the default locale's short date pattern decides.
        {"fr_FR",
         {T("05/04/2024"), T("13/13/2024")},
         {"2024-04-05 00:00:00", "-"},
         {"Dates in \"Date\" read as day/month/year (from this computer's settings)"}},
        {"en_US",
         {T("05/04/2024"), T("01.02.24")},
         {"2024-05-04 00:00:00", "2024-01-02 00:00:00"},
         {"Dates in \"Date\" read as month/day/year (from this computer's settings)"}},
        {"de_DE",
         {T("05.04.2024")},
         {"2024-04-05 00:00:00"},
         {"Dates in \"Date\" read as day/month/year (from this computer's settings)"}},
        // Proof of both orders: no numeric date is read, and every value that is not is counted.
        {"en_GB",
         {T("15/03/2024"), T("03/15/2024"), T("05/04/2024"), T("2024-01-02"), T("15 mars 2024"), T("Mars attack"), M(),
          I(7)},
         {"-", "-", "-", "2024-01-02 00:00:00", "2024-03-15 00:00:00", "-", "-", "-"},
         {"5 values in \"Date\" could not be read as dates"}},
        // Dates that need no order say nothing.
        {"en_US",
         {T("2024-03-15"), T("15 mars 2024"), T("soon"), T("13/13/2024")},
         {"2024-03-15 00:00:00", "2024-03-15 00:00:00", "-", "-"},
         {}},
    };
    for (const auto& c : cases) {
        DefaultLocale locale(c.locale);
        const DateReading reading = date_reading(*make_column(c.cells));
        EXPECT_EQ(reading.dates->kind(), ColumnKind::datetime);
        EXPECT_EQ(readings(reading), c.expected) << "under " << c.locale;
        EXPECT_EQ(date_reading_statistics(reading, "Date"), c.lines) << "under " << c.locale;
    }
}

TEST(DateReading, TakesTheOrderFromTheLocalesShortDatePattern) {
    const std::vector<std::pair<const char*, DayOrder>> cases = {
        {"en_US", DayOrder::month_first}, {"en_GB", DayOrder::day_first}, {"fr_FR", DayOrder::day_first},
        {"de_DE", DayOrder::day_first},   {"es_ES", DayOrder::day_first}, {"it_IT", DayOrder::day_first},
    };
    for (const auto& [name, order] : cases) {
        DefaultLocale locale(name);
        EXPECT_EQ(settings_day_order(), order) << name;
    }
}

}  // namespace
}  // namespace loomtide
