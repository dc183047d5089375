#pragma once

#include <cstdint>

// A missing cell costs as much memory as any other, so a few kilobytes that name a far cell
// (a header of 500 names and one value a million rows down) or a long header over rows of one
// field would claim gigabytes. Readers weigh the cells a table would hold against the bytes of
// the file read so far, and refuse the file before building cells that nothing stands for.
namespace loomtide {

/// Cells any table may hold, whatever its file: about 300 MB of cells.
inline constexpr std::uint64_t CELLS_WITHOUT_BYTES = std::uint64_t{32} << 20;
/// Cells each byte read adds to that. A written cell takes a few bytes, so a file whose cells are
/// all written, or mostly, never comes near.
inline constexpr std::uint64_t CELLS_PER_BYTE_READ = 8;

/// The most cells a table may hold when `bytes` bytes of its file stand behind them.
constexpr std::uint64_t cells_for_bytes(std::uint64_t bytes) noexcept {
    // Far from overflow: reads are bounded by the input size limits.
    return CELLS_WITHOUT_BYTES + CELLS_PER_BYTE_READ * bytes;
}

/// Raises FileReadError when a table of `cells` cells would stand on only `bytes_read` bytes.
void check_cells_for_bytes(std::uint64_t cells, std::uint64_t bytes_read);

}  // namespace loomtide
