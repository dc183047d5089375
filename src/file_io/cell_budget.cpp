/*
 * Refuses, with a FileReadError, a table whose cell count exceeds what cells_for_bytes allows for
 * the bytes read so far.
 */
#include "file_io/cell_budget.h"

#include "core/errors.h"

namespace loomtide {

void check_cells_for_bytes(std::uint64_t cells, std::uint64_t bytes_read) {
    if (cells > cells_for_bytes(bytes_read)) {
        throw FileReadError(
            "This file has too many empty cells to open safely. Delete the unused rows and columns, then try again.");
    }
}

}  // namespace loomtide
