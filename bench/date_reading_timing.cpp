// Times the date reading of one column of 1,000,000 text cells in each notation people write
// dates in, against the ISO notation. The notations take turns, round after round, so that the
// load of a shared machine falls on all of them alike; each line gives the median of the rounds.
//
//   date_reading_timing [--rows N] [--rounds R]
//
// Prints, per notation, the median wall and CPU milliseconds and the CPU time relative to ISO.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/cell.h"
#include "core/date_reading.h"
#include "core/table.h"

namespace {

using loomtide::CivilDateTime;

// Full month names, indexed by month minus one; the English ones also give the three-letter forms
// used by the "Mar 15" and "15-Mar" notations.
constexpr const char* MONTHS_EN[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
constexpr const char* MONTHS_FR[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                     "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
constexpr const char* MONTHS_DE[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                     "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
constexpr const char* MONTHS_ES[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                     "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
constexpr const char* MONTHS_IT[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                     "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
// Weekday names with Monday at index 0, matching the weekday number that written_column computes.
constexpr const char* DAYS_EN[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// One way of writing dates: a label for the printed table and a function that turns a civil
// date-time and its weekday (0 = Monday) into cell text.
struct Notation {
    const char* name;
    std::string (*write)(const CivilDateTime& c, int weekday);
};

// Zero-pads to at least two digits, so 3 becomes "03" and 2024 stays "2024".
std::string two(int value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// The ISO date must stay first: main divides every notation's median CPU time by that of index 0
// to get the "vs ISO" column.
const Notation NOTATIONS[] = {
    {"iso 2024-03-15",
     [](const CivilDateTime& c, int) { return std::to_string(c.year) + "-" + two(c.month) + "-" + two(c.day); }},
    {"iso 2024-03-15 17:05:09",
     [](const CivilDateTime& c, int) {
         return std::to_string(c.year) + "-" + two(c.month) + "-" + two(c.day) + " " + two(c.hour) + ":" +
                two(c.minute) + ":" + two(c.second);
     }},
    {"day-first 15/03/2024",
     [](const CivilDateTime& c, int) { return two(c.day) + "/" + two(c.month) + "/" + std::to_string(c.year); }},
    {"month-first 03/15/2024",
     [](const CivilDateTime& c, int) { return two(c.month) + "/" + two(c.day) + "/" + std::to_string(c.year); }},
    {"dotted 15.03.2024",
     [](const CivilDateTime& c, int) { return two(c.day) + "." + two(c.month) + "." + std::to_string(c.year); }},
    {"month-first 3-15-2024",
     [](const CivilDateTime& c, int) {
         // Unpadded numbers, so March 5 reads "3-5-2024" and cells vary in length.
         return std::to_string(c.month) + "-" + std::to_string(c.day) + "-" + std::to_string(c.year);
     }},
    {"two-digit year 15/03/24",
     [](const CivilDateTime& c, int) { return two(c.day) + "/" + two(c.month) + "/" + two(c.year % 100); }},
    {"numeric with time 03/15/2024 5:05 PM",
     [](const CivilDateTime& c, int) {
         // Maps the 24-hour clock to 12-hour: hour 0 gives 12 AM, 12 gives 12 PM and 17 gives 5
         // PM.
         const int hour = c.hour % 12 == 0 ? 12 : c.hour % 12;
         return two(c.month) + "/" + two(c.day) + "/" + std::to_string(c.year) + " " + std::to_string(hour) + ":" +
                two(c.minute) + (c.hour < 12 ? " AM" : " PM");
     }},
    {"English Mar 15, 2024",
     [](const CivilDateTime& c, int) {
         // Takes only the first three characters of the English month name, so "March" becomes
         // "Mar".
         return std::string(MONTHS_EN[c.month - 1], 3) + " " + std::to_string(c.day) + ", " + std::to_string(c.year);
     }},
    {"English 15-Mar-2024",
     [](const CivilDateTime& c, int) {
         return two(c.day) + "-" + std::string(MONTHS_EN[c.month - 1], 3) + "-" + std::to_string(c.year);
     }},
    {"English Friday, March 15, 2024 17:05",
     [](const CivilDateTime& c, int weekday) {
         // This is the only notation that uses the weekday argument.
         return std::string(DAYS_EN[weekday]) + ", " + MONTHS_EN[c.month - 1] + " " + std::to_string(c.day) + ", " +
                std::to_string(c.year) + " " + two(c.hour) + ":" + two(c.minute);
     }},
    {"French 15 mars 2024",
     [](const CivilDateTime& c, int) {
         return std::to_string(c.day) + " " + MONTHS_FR[c.month - 1] + " " + std::to_string(c.year);
     }},
    {"German 15. März 2024",
     [](const CivilDateTime& c, int) {
         return std::to_string(c.day) + ". " + MONTHS_DE[c.month - 1] + " " + std::to_string(c.year);
     }},
    {"Spanish 15 de marzo de 2024",
     [](const CivilDateTime& c, int) {
         return std::to_string(c.day) + " de " + MONTHS_ES[c.month - 1] + " de " + std::to_string(c.year);
     }},
    {"Italian 15 marzo 2024",
     [](const CivilDateTime& c, int) {
         return std::to_string(c.day) + " " + MONTHS_IT[c.month - 1] + " " + std::to_string(c.year);
     }},
};

// A column of `rows` dates spread over 1990-2029 at random times, written in one notation; the
// same dates for every notation.
loomtide::ColumnPtr written_column(const Notation& notation, std::size_t rows) {
    // The builder is sized for all rows up front.
    loomtide::ColumnBuilder builder(rows);
    // The seed is fixed and restarts on every call, so each notation's column holds the same dates
    // in the same order.
    std::uint64_t state = 20240315;
    // Dividing the microsecond count by the microseconds in a day gives whole days since the epoch
    // for 1990-01-01.
    const std::int64_t first_day = loomtide::to_datetime(CivilDateTime{1990, 1, 1}).micros / 86'400'000'000LL;
    for (std::size_t row = 0; row < rows; ++row) {
        // One step of a 64-bit linear congruential generator; only its higher bits are used below,
        // since its low bits repeat with short periods.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // There are 14,610 days from 1990 through 2029 (40 years, 10 of them leap years).
        const auto days = static_cast<std::int64_t>((state >> 33) % 14'610);
        const auto seconds = static_cast<std::int64_t>((state >> 13) % 86'400);
        // The date-time is built as microseconds since the epoch.
        const loomtide::DateTime at{((first_day + days) * 86'400 + seconds) * 1'000'000};
        // 1970-01-01 was a Thursday.
        const int weekday = static_cast<int>(((first_day + days) % 7 + 7 + 3) % 7);
        builder.append_text(notation.write(loomtide::to_civil(at), weekday));
    }
    return builder.finish();
}

// Process CPU time counts all threads, so it can exceed the wall time if the reading runs in
// parallel.
double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Takes its argument by value, so sorting leaves the caller's samples alone. With an even count it
// averages the two middle values, so {4, 1, 3, 2} gives 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::size_t rows = 1'000'000;
    int rounds = 7;
    // Options are read as name-value pairs. An unknown name skips its value, and a last name
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--rows") {
            rows = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (option == "--rounds") {
            rounds = std::atoi(argv[i + 1]);
        }
    }
    constexpr std::size_t count = std::size(NOTATIONS);
    std::vector<loomtide::ColumnPtr> columns;
    // All columns are written before any timing, so producing the text never counts toward the
    // reading times.
    for (const Notation& notation : NOTATIONS) {
        columns.push_back(written_column(notation, rows));
    }
    std::vector<std::vector<double>> wall(count);
    std::vector<std::vector<double>> cpu(count);
    std::vector<std::size_t> read(count, 0);
    // Each round reads every notation once, in order, so a slow spell on the machine spreads over
    // all notations.
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t n = 0; n < count; ++n) {
            const double cpu_start = cpu_seconds();
            const auto wall_start = std::chrono::steady_clock::now();
            const loomtide::DateReading reading = loomtide::date_reading(*columns[n]);
            wall[n].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count());
            cpu[n].push_back(cpu_seconds() - cpu_start);
            // Each round overwrites this count; the input is the same every round.
            read[n] = rows - reading.unreadable;
        }
    }
    const double iso_cpu = median(cpu[0]);
    std::printf("%-40s %10s %10s %8s %10s\n", "notation", "wall ms", "cpu ms", "vs ISO", "dates read");
    for (std::size_t n = 0; n < count; ++n) {
        // Each median is taken over that notation's own rounds.
        std::printf("%-40s %10.1f %10.1f %8.2f %10zu\n", NOTATIONS[n].name, median(wall[n]) * 1e3, median(cpu[n]) * 1e3,
                    median(cpu[n]) / iso_cpu, read[n]);
    }
    return 0;
}
