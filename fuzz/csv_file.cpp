// A whole CSV file through the reader: any bytes give a table or the user's FileReadError.
#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "file_io/reading.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = loomtide::fuzzing::input_file(".csv", data, size);
    try {
        (void)loomtide::read_table(path);
    } catch (const loomtide::FileReadError&) {
        // A refusal with a message for the user: the expected answer to a strange file.
    }
    return 0;
}
