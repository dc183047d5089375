#include "file_io/xlsx_placed_cells.h"

#include <algorithm>

#include "core/limits.h"
#include "file_io/read_failure.h"

namespace loomtide {

namespace {

CellType cell_type(std::optional<std::string_view> t) noexcept {
    if (!t) {
        return CellType::number;
    }
    const std::string_view type = *t;
    if (type == "s")
        return CellType::shared;
    if (type == "str")
        return CellType::formula_text;
    if (type == "inlineStr")
        return CellType::inline_text;
    if (type == "b")
        return CellType::boolean;
    if (type == "e")
        return CellType::error;
    if (type == "d")
        return CellType::date_text;
    return CellType::number;
}

}  // namespace

std::uint64_t parse_more_digits(std::string_view text, std::size_t done, std::uint64_t value) noexcept {
    for (std::size_t i = done; i < text.size(); ++i) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
        if (digit > 9) {
            break;
        }
        if (value > (UINT64_MAX - digit) / 10) {
            return UINT64_MAX;
        }
        value = value * 10 + digit;
    }
    return value;
}

// The producer's own count of rows, trusted only so far as the bytes read allow.
void CellPlacer::dimension(std::string_view ref) {
    const std::size_t colon = ref.rfind(':');
    std::string_view last = colon == std::string_view::npos ? ref : ref.substr(colon + 1);
    while (!last.empty() && !(last.front() >= '0' && last.front() <= '9')) {
        last.remove_prefix(1);
    }
    out_.expected_rows(std::min<std::uint64_t>(parse_unsigned(last), MAX_ROWS + 2));
}

void CellPlacer::row(std::optional<std::string_view> r) {
    cell_.row = r ? parse_unsigned(*r) : cell_.row + 1;
    cell_.column = SIZE_MAX;  // the first cell without `r` is column A
}

void CellPlacer::cell(std::optional<std::string_view> r, std::optional<std::string_view> t,
                      std::optional<std::string_view> s) {
    if (r) {
        const std::string_view ref = *r;
        std::size_t column = 0;
        std::size_t i = 0;
        for (; i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')); ++i) {
            column = column * 26 + static_cast<std::size_t>((ref[i] & ~0x20) - 'A' + 1);
            if (column > 1'000'000) {
                throw ReadFailure("a cell reference out of range");
            }
        }
        if (column == 0) {
            throw ReadFailure("a cell reference without a column");
        }
        cell_.column = column - 1;
        if (i < ref.size()) {
            cell_.row = parse_unsigned(ref.substr(i));
        }
    } else {
        ++cell_.column;
    }
    take_type_and_style(t, s);
}

// The reference's numbers, where the scanner read them, give what `cell` reads from its text.
void CellPlacer::whole_cell(const CellTag& tag, std::optional<std::string_view> text) {
    if (tag.reference) {
        cell_.column = tag.reference->column - 1;
        cell_.row = tag.reference->row;
        take_type_and_style(tag.t, tag.s);
    } else {
        cell(tag.r, tag.t, tag.s);
    }
    if (text) {
        value(*text);
    }
}

void CellPlacer::take_type_and_style(std::optional<std::string_view> t, std::optional<std::string_view> s) noexcept {
    cell_.type = cell_type(t);
    cell_.style = s ? parse_unsigned(*s) : 0;
}

void CellPlacer::value(std::string_view text) {
    cell_.text = text;
    out_.cell(cell_);
}

}  // namespace loomtide
