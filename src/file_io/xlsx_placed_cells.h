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

/// Turns the scanner's rows and cells into placed cells: rows and cells without `r` follow the
/// previous one, the first cell of a row without `r` is column A. A reference without a column
/// letter or beyond a million columns throws ReadFailure.
class CellPlacer final : public SheetSink {
public:
    explicit CellPlacer(PlacedCellSink& out) : out_(out) {}
    void dimension(std::string_view ref) override;
    void row(std::optional<std::string_view> r) override;
    void cell(std::optional<std::string_view> r, std::optional<std::string_view> t,
              std::optional<std::string_view> s) override;
    void whole_cell(const CellTag& tag, std::optional<std::string_view> text) override;
    void value(std::string_view text) override;

private:
    void take_type_and_style(std::optional<std::string_view> t, std::optional<std::string_view> s) noexcept;

    PlacedCellSink& out_;
    PlacedCell cell_;
};

}  // namespace loomtide
