// Day serials, shared by the workbook reader and writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "file_io/xlsx_dates.h"
#include "file_io/xlsx_serials.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using testing::D;

// Builds a DateTime through the test builder's D cell, so cases read as calendar dates.
DateTime at(int year, int month, int day, int hour = 0) {
    return D(year, month, day, hour).ref().as_datetime();
}

TEST(DaySerials, WriteAndReadTheSameDaysAroundThePhantomLeapDay) {
    struct Case {
        DateTime value;
        double serial;
    };
    // 1900-03-01 is 61, not 60, because serial 60 is the phantom 29 February; six hours are a
    // quarter day, so 18:00 adds 0.75.
    const std::vector<Case> cases = {
        {at(1900, 1, 1), 1.0},           {at(1900, 1, 1, 12), 1.5},  {at(1900, 2, 28), 59.0},
        {at(1900, 3, 1), 61.0},          {at(1970, 1, 1), 25'569.0}, {at(2024, 3, 31, 18), 45'382.75},
        {at(9999, 12, 31), 2'958'465.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(datetime_to_serial(c.value), c.serial) << c.serial;
        EXPECT_EQ(serial_to_datetime(c.serial, false, 0.0), c.value) << c.serial;
    }
    // The 29 February 1900 that never was reads as the 28th; nothing is written before 1900.
    EXPECT_EQ(serial_to_datetime(60.0, false, 0.0), at(1900, 2, 28));
    EXPECT_FALSE(datetime_to_serial(at(1899, 12, 31, 23)).has_value());
    EXPECT_FALSE(serial_to_datetime(LAST_SERIAL, false, 0.0).has_value());
    // The 1904 system starts with serial 0 and has no phantom day.
    EXPECT_EQ(serial_day_to_unix_day(0, true), serial_day_to_unix_day(1'462, false));
    // In 1904, 1 February is serial 31, so the leap day, 28 days later, is 59.
    EXPECT_EQ(serial_to_datetime(59.0, true, 0.0), at(1904, 2, 29));
}

TEST(DaySerials, WholeDaysReadAsTheSameMidnightsAsAnySerial) {
    for (const bool date1904 : {false, true}) {
        // The days include -1, the phantom 60 and 2958466, one past 9999-12-31, so the whole-day
        // path must also agree with the double path where a serial gives no date.
        for (const std::int64_t day :
             {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{59}, std::int64_t{60}, std::int64_t{61},
              std::int64_t{45'382}, std::int64_t{2'958'465}, std::int64_t{2'958'466}}) {
            EXPECT_EQ(whole_serial_to_datetime(day, date1904),
                      serial_to_datetime(static_cast<double>(day), date1904, 0.0))
                << day << (date1904 ? " in the 1904 system" : " in the 1900 system");
        }
    }
}

}  // namespace
}  // namespace loomtide
