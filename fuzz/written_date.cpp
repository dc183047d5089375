// Dates as people write them: each line of the input is one cell of a text column, read alone
// and then as a column, whose reading decides one order of day and month for all its cells.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/date_reading.h"
#include "core/table.h"
#include "core/written_date.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    loomtide::ColumnBuilder builder;
    std::size_t cells = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (const auto written = loomtide::read_written_date(line)) {
            // An ISO or month-name date has one reading, whichever number is taken as the day.
            if (written->notation != loomtide::DateNotation::numeric && written->day_first != written->month_first) {
                __builtin_trap();
            }
        }
        builder.append_text(line);
        ++cells;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const loomtide::DateReading reading = loomtide::date_reading(*builder.finish());
    if (reading.dates->size() != cells || reading.unreadable > cells ||
        (reading.orders_contradict && reading.order.has_value())) {
        __builtin_trap();  // a reading must have one cell per row and one order at most
    }
    return 0;
}
