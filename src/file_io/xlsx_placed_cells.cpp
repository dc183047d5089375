/*
 * Reads the numbers inside cell references and dimension ranges: leading digits saturating at
 * UINT64_MAX, the last row of a range clamped to MAX_ROWS + 2, and column letters in base 26 with
 * A as 1.
 */
#include "file_io/xlsx_placed_cells.h"

#include <algorithm>

#include "core/limits.h"
#include "file_io/read_failure.h"

namespace loomtide {

std::uint64_t parse_more_digits(std::string_view text, std::size_t done, std::uint64_t value) noexcept {
    for (std::size_t i = done; i < text.size(); ++i) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
        if (digit > 9) {
            break;
        }
        // Here value * 10 + digit would exceed UINT64_MAX; saturating keeps an overlong number at
        // the maximum rather than wrapping.
        if (value > (UINT64_MAX - digit) / 10) {
            return UINT64_MAX;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::uint64_t rows_in_dimension(std::string_view ref) noexcept {
    const std::size_t colon = ref.rfind(':');
    std::string_view last = colon == std::string_view::npos ? ref : ref.substr(colon + 1);
    // Drops the column letters of the range's end: "A1:J20" leaves "20" and gives 20 rows; a ref
    // without digits parses as UINT64_MAX and is clamped.
    while (!last.empty() && !(last.front() >= '0' && last.front() <= '9')) {
        last.remove_prefix(1);
    }
    return std::min<std::uint64_t>(parse_unsigned(last), MAX_ROWS + 2);
}

void place_at_reference(std::string_view ref, PlacedCell& cell) {
    std::size_t column = 0;
    std::size_t i = 0;
    for (; i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')); ++i) {
        // Clearing bit 0x20 upper-cases a letter; "AB" gives 1 * 26 + 2 = 28, stored below as
        // column 27. The bound stops the loop long before the multiplication can overflow.
        column = column * 26 + static_cast<std::size_t>((ref[i] & ~0x20) - 'A' + 1);
        if (column > 1'000'000) {
            throw ReadFailure("a cell reference out of range");
        }
    }
    if (column == 0) {
        throw ReadFailure("a cell reference without a column");
    }
    cell.column = column - 1;
    // A reference without row digits keeps the row already in cell.
    if (i < ref.size()) {
        cell.row = parse_unsigned(ref.substr(i));
    }
}

}  // namespace loomtide
