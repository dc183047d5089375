#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/table.h"

namespace loomtide {

/// A whole number exactly as text writes it: an optional minus sign and digits, without leading
/// zeros and within 64 bits. 00123, +5 and 99999999999999999999 are not: read as numbers they
/// would not come back as written.
std::optional<std::int64_t> parse_csv_integer(std::string_view field) noexcept;

/// A number with a decimal point or an exponent (same sign and leading-zero rule); no blanks,
/// no words such as inf or nan.
std::optional<double> parse_csv_real(std::string_view field) noexcept;

/// True, TRUE, true, False, FALSE or false.
std::optional<bool> parse_csv_boolean(std::string_view field) noexcept;

/// Settles one CSV column as fields arrive: integers when every non-missing field is a whole
/// number, reals when every one is a number, booleans when every one is a boolean word, else
/// text where every field stays text as written. Empty fields and missing markers are missing.
class CsvColumnTyper {
public:
    CsvColumnTyper() = default;

    void add(std::string_view field);
    void add_missing();
    std::size_t size() const noexcept { return shape_ == Shape::text ? texts_.size() : typed_.size(); }
    /// Room for this many rows in all, and text in proportion to what came so far, so the
    /// column grows without copying itself over and over.
    void reserve(std::size_t rows);

    /// The finished column; a column without rows is a text column.
    ColumnPtr finish();

private:
    enum class Shape : std::uint8_t { undecided, integer, real, boolean, text };
    void append_text(std::string_view field);
    void catch_up_texts();
    void become_text();

    Shape shape_ = Shape::undecided;
    // Cells as typed while every field fits the shape. Whole numbers are kept only as numbers
    // (their text is exactly the digits again); reals and booleans also keep their text in
    // `texts_`, in case a later field turns the column into text.
    ColumnBuilder typed_;
    ColumnBuilder texts_;
    std::size_t text_bytes_ = 0;
};

}  // namespace loomtide
