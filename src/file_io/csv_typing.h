#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/table.h"
#include "core/text_interner.h"

namespace loomtide {

/// A whole number exactly as text writes it: an optional minus sign and digits, without leading
/// zeros and within 64 bits. 00123, +5 and 99999999999999999999 are not: read as numbers they
/// would not come back as written.
std::optional<std::int64_t> parse_csv_integer(std::string_view field) noexcept;

/// A number with a decimal point or an exponent (same sign and leading-zero rule); no blanks,
/// no words such as inf or nan.
struct CsvReal {
    double value;
    /// Whether the number's text form gives the field back exactly (28.4, 5.0, -0.25, but not
    /// 5.10, 1e3 or .5), so the field need not be kept beside the number.
    bool written_as_text_form;
};
std::optional<CsvReal> parse_csv_real(std::string_view field) noexcept;

/// True, TRUE, true, False, FALSE or false.
std::optional<bool> parse_csv_boolean(std::string_view field) noexcept;

/// Settles one CSV column as fields arrive: integers when every non-missing field is a whole
/// number, reals when every one is a number, booleans when every one is a boolean word, else
/// text where every field stays text as written. Empty fields and missing markers are missing.
/// Typers of different columns may work on different threads: each keeps to its own cache line.
class alignas(64) CsvColumnTyper {
public:
    CsvColumnTyper();

    void add(std::string_view field);
    void add_missing();
    std::size_t size() const noexcept { return shape_ == Shape::text ? texts_.size() : typed_.size(); }
    /// Room for this many rows in all, so the column grows without copying itself over and over.
    void reserve(std::size_t rows);

    /// The finished column; a column without rows is a text column.
    ColumnPtr finish();

private:
    enum class Shape : std::uint8_t { undecided, integer, real, boolean, text };
    std::uint32_t pool_text(std::string_view field);
    void reserve_pool();
    void append_text(std::string_view field);
    void append_real(std::string_view field, const CsvReal& real);
    void append_boolean(std::string_view field, bool value);
    void keep_written_form(std::string_view field);
    void become_text();

    Shape shape_ = Shape::undecided;
    // Cells as typed while every field fits the shape. A typed cell whose text form differs from
    // the field as written (5.10, TRUE) keeps that field in `written_forms_`, in case a later
    // field turns the column into text, where every field must come back as written.
    ColumnBuilder typed_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> written_forms_;  // row, pool index
    ColumnBuilder texts_;
    RepeatedTexts repeated_;
    std::size_t expected_rows_ = 0;
};

}  // namespace loomtide
