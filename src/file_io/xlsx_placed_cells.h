#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "file_io/xlsx_sheet_scanner.h"

namespace loomtide {

/// What a cell's `t` attribute says it holds.
enum class CellType : std::uint8_t { number, shared, inline_text, formula_text, boolean, error, date_text };

/// A cell holding a value, with its place in the sheet worked out: all a table builder needs.
struct PlacedCell {
    std::uint64_t row = 0;
    std::size_t column = SIZE_MAX;
    std::uint64_t style = 0;  // the cell format index as written, UINT64_MAX when it is no number
    CellType type = CellType::number;
    std::string_view text;         // the value as the scanner reported it; valid during the call only
    std::uint64_t bytes_read = 0;  // the sheet's bytes read when the cell was reported
};

/// Receives a sheet's placed cells in order.
class PlacedCellSink {
public:
    virtual ~PlacedCellSink() = default;
    /// The rows the producer says the sheet has, from its dimension, at most MAX_ROWS + 2.
    virtual void expected_rows(std::uint64_t rows) = 0;
    virtual void cell(const PlacedCell& cell) = 0;
};

/// The leading digits' value after the first `done` digits, which make `value`; see parse_unsigned.
std::uint64_t parse_more_digits(std::string_view text, std::size_t done, std::uint64_t value) noexcept;

/// The leading digits' value, as from_chars reads it; no digits or too many give UINT64_MAX.
/// Inline and written out because it runs for nearly every cell (row, reference and style).
inline std::uint64_t parse_unsigned(std::string_view text) noexcept {
    // Up to 19 digits cannot overflow.
    constexpr std::size_t SAFE_DIGITS = 19;
    const std::size_t safe = text.size() < SAFE_DIGITS ? text.size() : SAFE_DIGITS;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < safe; ++i) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
        if (digit > 9) {
            return i == 0 ? UINT64_MAX : value;
        }
        value = value * 10 + digit;
    }
    return safe == text.size() ? (safe == 0 ? UINT64_MAX : value) : parse_more_digits(text, safe, value);
}

/// What a cell's `t` attribute says it holds; an unknown type is a number.
inline CellType cell_type(std::string_view type) noexcept {
    switch (type.size()) {
        case 1:
            return type[0] == 's'   ? CellType::shared
                   : type[0] == 'b' ? CellType::boolean
                   : type[0] == 'e' ? CellType::error
                   : type[0] == 'd' ? CellType::date_text
                                    : CellType::number;
        case 3:
            return type == "str" ? CellType::formula_text : CellType::number;
        case 9:
            return type == "inlineStr" ? CellType::inline_text : CellType::number;
        default:
            return CellType::number;
    }
}

/// What a cell's `t` attribute says it holds; an unknown type, or none, is a number.
inline CellType cell_type(std::optional<std::string_view> t) noexcept {
    return t ? cell_type(*t) : CellType::number;
}

/// The rows a dimension's range ("A1:J20") reaches, at most MAX_ROWS + 2.
std::uint64_t rows_in_dimension(std::string_view ref) noexcept;

/// Places `cell` at the reference `ref`: its column letters, and its row digits when it has them.
/// A reference without a column letter or beyond a million columns throws ReadFailure.
void place_at_reference(std::string_view ref, PlacedCell& cell);

/// Turns the scanner's rows and cells into placed cells: rows and cells without `r` follow the
/// previous one, the first cell of a row without `r` is column A. A reference without a column
/// letter or beyond a million columns throws ReadFailure. `Out` is a PlacedCellSink; where it is
/// the concrete sink, handing it a cell costs no virtual call.
template <typename Out>
class CellPlacer final : public SheetSink {
public:
    explicit CellPlacer(Out& out) : out_(out) {}

    // The producer's own count of rows, trusted only so far as the bytes read allow.
    void dimension(std::string_view ref) override { out_.expected_rows(rows_in_dimension(ref)); }

    void row(std::optional<std::string_view> r) override {
        cell_.row = r ? parse_unsigned(*r) : cell_.row + 1;
        cell_.column = SIZE_MAX;  // the first cell without `r` is column A
    }

    void cell(std::optional<std::string_view> r, std::optional<std::string_view> t,
              std::optional<std::string_view> s) override {
        if (r) {
            place_at_reference(*r, cell_);
        } else {
            ++cell_.column;
        }
        take_type_and_style(t, s);
    }

    // The reference's numbers, where the scanner read them, give what `cell` reads from its text.
    // The tag's views are read field by field, not through optionals: the scanner has just
    // written them in pieces, and an optional's copy read them back whole, which stalled.
    void whole_cell(const CellTag& tag, std::string_view text) override {
        if (tag.present & CellTag::REFERENCE) {
            cell_.column = tag.reference.column - 1;
            cell_.row = tag.reference.row;
        } else if (tag.present & CellTag::R) {
            place_at_reference(std::string_view(tag.r_text.data(), tag.r_text.size()), cell_);
        } else {
            ++cell_.column;
        }
        cell_.type = tag.present & CellTag::T ? cell_type(std::string_view(tag.t_text.data(), tag.t_text.size()))
                                              : CellType::number;
        cell_.style =
            tag.present & CellTag::S ? parse_unsigned(std::string_view(tag.s_text.data(), tag.s_text.size())) : 0;
        value(text);
    }

    void value(std::string_view text) override {
        cell_.text = text;
        out_.cell(cell_);
    }

private:
    void take_type_and_style(std::optional<std::string_view> t, std::optional<std::string_view> s) noexcept {
        cell_.type = cell_type(t);
        cell_.style = s ? parse_unsigned(*s) : 0;
    }

    Out& out_;
    PlacedCell cell_;
};

}  // namespace loomtide
