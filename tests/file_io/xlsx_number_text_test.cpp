// A written sheet's numbers: the quick paths give the very text of the shortest form.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "file_io/xlsx_number_text.h"

namespace loomtide {
namespace {

// std::to_chars with no format gives the shortest text that reads back as the same double, and 64
// bytes holds any such text; this is the expected form.
std::string shortest(double value) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// write_real_text returns the end of what it wrote, so NUMBER_TEXT_MAX bytes are all the room it
// gets.
std::string written(double value) {
    char buffer[NUMBER_TEXT_MAX];
    return std::string(buffer, write_real_text(buffer, value));
}

// The list takes in both zeros, decimals no double holds exactly, 2^53 + 1, which rounds to 2^53,
// the smallest subnormal, both ends of the range, and neighbours of round numbers.
TEST(SheetNumberText, RealsAreWrittenInTheirShortestForm) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  0.05,
                                  0.1,
                                  0.01,
                                  -0.01,
                                  1.5,
                                  19.99,
                                  -19.99,
                                  663.0,
                                  1000.0,
                                  10000.0,
                                  100000.0,
                                  120000.0,
                                  1200000.0,
                                  12000000.0,
                                  -100000.0,
                                  999999999999.99,
                                  1e12,
                                  1e12 + 0.5,
                                  123456789012.34,
                                  999999999999999.0,
                                  1e15,
                                  1e15 + 2,
                                  9007199254740993.0,
                                  1e21,
                                  0.1 + 0.2,
                                  1.005,
                                  2.675,
                                  1e-7,
                                  5e-324,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  44925.0,
                                  44925.5,
                                  44925.75,
                                  std::nextafter(100.0, 0.0),
                                  std::nextafter(0.07, 1.0)};
    // Whole values with trailing zeros, where the two forms compete, and amounts in cents.
    for (std::int64_t mantissa : {1, 7, 12, 123, 1005, 99999}) {
        // Scale runs from 1 to 1e15. For 12 × 1e6 the fixed text "12000000" has eight characters
        // and "1.2e+07" seven, so the shortest form is the exponent one.
        for (double scale = 1; scale < 1e16; scale *= 10) {
            values.push_back(static_cast<double>(mantissa) * scale);
            values.push_back(-static_cast<double>(mantissa) * scale);
        }
    }
    // Amounts from -3000.00 to 3000.00 in steps of 0.07, and tenths plus 0.001, whose texts need
    // many digits.
    for (std::int64_t cents = -300000; cents <= 300000; cents += 7) {
        values.push_back(static_cast<double>(cents) / 100.0);
        values.push_back(static_cast<double>(cents) / 10.0 + 0.001);
    }
    for (const double value : values) {
        // The expected text goes into the failure message.
        EXPECT_EQ(written(value), shortest(value)) << shortest(value);
    }
}

TEST(SheetNumberText, IntegersAsTheyAre) {
    // Each side of every change in length, of the 32-bit range, and the ends of the 64-bit one.
    std::vector<std::int64_t> values = {0, 4294967295, 4294967296, std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max()};
    // The last power of ten that fits is 10^18; the loop stops before a step would overflow.
    for (std::int64_t power = 10;; power *= 10) {
        for (const std::int64_t value : {power - 1, power, power + 1}) {
            values.push_back(value);
            values.push_back(-value);
        }
        // 10^18 exceeds the 64-bit maximum divided by 10, so the loop stops once it has handled
        // 10^18; multiplying once more would overflow.
        if (power > std::numeric_limits<std::int64_t>::max() / 10) {
            break;
        }
    }
    for (const std::int64_t value : values) {
        char buffer[NUMBER_TEXT_MAX];
        // The longest text, the 64-bit minimum's 20 characters, must fit the NUMBER_TEXT_MAX
        // buffer.
        EXPECT_EQ(std::string(buffer, write_integer_text(buffer, value)), std::to_string(value));
    }
}

}  // namespace
}  // namespace loomtide
