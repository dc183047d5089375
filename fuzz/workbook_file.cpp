// A whole workbook through the reader: its sheet list, then its first sheet. Any bytes give
// sheets and a table, or the user's FileReadError.
#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "file_io/reading.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = loomtide::fuzzing::input_file(".xlsx", data, size);
    try {
        (void)loomtide::list_sheets(path);
        (void)loomtide::read_table(path);
    } catch (const loomtide::FileReadError&) {
    }
    return 0;
}
