#include "file_io/csv_typing.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <fast_float/fast_float.h>

#include "core/cell_ops.h"
#include "file_io/missing_markers.h"

namespace loomtide {

namespace {

bool is_digit(char ch) noexcept {
    return ch >= '0' && ch <= '9';
}

// Whether a decimal written as digits, a point and digits is exactly the text form of the number
// it reads as. The text form is the shortest decimal that reads back as the same number, in
// positional notation from 0.0001 up to 10^16. A decimal of at most 15 significant digits is
// that shortest one, since no two such decimals read as the same number; so the field is the
// text form when it has at most 15 significant digits, no trailing zero beyond "X.0", and a
// magnitude of at least 0.0001 (or is zero).
bool is_shortest_decimal(std::string_view field, std::size_t int_begin, std::size_t int_digits, std::size_t frac_begin,
                         std::size_t frac_digits, bool has_exponent) noexcept {
    if (has_exponent || int_digits == 0 || frac_digits == 0) {
        return false;
    }
    const std::string_view fraction = field.substr(frac_begin, frac_digits);
    if (frac_digits > 1 && fraction.back() == '0') {
        return false;
    }
    if (field[int_begin] != '0') {
        return int_digits + frac_digits <= 15;
    }
    const std::size_t leading_zeros = fraction.find_first_not_of('0');
    if (leading_zeros == std::string_view::npos) {
        return true;  // 0.0 and -0.0
    }
    return leading_zeros <= 3 && frac_digits - leading_zeros <= 15;
}

}  // namespace

std::optional<std::int64_t> parse_csv_integer(std::string_view field) noexcept {
    std::size_t pos = field.empty() || field[0] != '-' ? 0 : 1;
    const std::size_t digits = field.size() - pos;
    if (digits == 0 || digits > 19 || (field[pos] == '0' && digits > 1)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::size_t i = pos; i < field.size(); ++i) {
        if (!is_digit(field[i])) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(field[i] - '0');  // 19 digits fit in 64 unsigned bits
    }
    const bool negative = pos == 1;
    if (negative && value == 0) {
        return std::nullopt;  // -0 would come back as 0
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (value > limit) {
        return std::nullopt;
    }
    return negative ? static_cast<std::int64_t>(~value + 1) : static_cast<std::int64_t>(value);
}

std::optional<CsvReal> parse_csv_real(std::string_view field) noexcept {
    std::size_t pos = field.empty() || field[0] != '-' ? 0 : 1;
    const std::size_t int_begin = pos;
    while (pos < field.size() && is_digit(field[pos])) {
        ++pos;
    }
    const std::size_t int_digits = pos - int_begin;
    if (int_digits > 1 && field[int_begin] == '0') {
        return std::nullopt;
    }
    std::size_t frac_begin = pos;
    std::size_t frac_digits = 0;
    bool has_point = false;
    bool has_exponent = false;
    if (pos < field.size() && field[pos] == '.') {
        has_point = true;
        ++pos;
        frac_begin = pos;
        while (pos < field.size() && is_digit(field[pos])) {
            ++pos;
        }
        frac_digits = pos - frac_begin;
    }
    if (int_digits + frac_digits == 0) {
        return std::nullopt;
    }
    if (pos < field.size() && (field[pos] == 'e' || field[pos] == 'E')) {
        has_exponent = true;
        ++pos;
        if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) {
            ++pos;
        }
        const std::size_t exp_begin = pos;
        while (pos < field.size() && is_digit(field[pos])) {
            ++pos;
        }
        if (pos == exp_begin) {
            return std::nullopt;
        }
    }
    if (pos != field.size() || !(has_point || has_exponent)) {
        return std::nullopt;  // whole numbers are integers or, beyond 64 bits, text
    }
    double value = 0.0;
    const auto answer = fast_float::from_chars(field.data(), field.data() + field.size(), value);
    if (answer.ec != std::errc() && answer.ec != std::errc::result_out_of_range) {
        return std::nullopt;
    }
    return CsvReal{value, is_shortest_decimal(field, int_begin, int_digits, frac_begin, frac_digits, has_exponent)};
}

std::optional<bool> parse_csv_boolean(std::string_view field) noexcept {
    if (field == "True" || field == "TRUE" || field == "true") {
        return true;
    }
    if (field == "False" || field == "FALSE" || field == "false") {
        return false;
    }
    return std::nullopt;
}

CsvColumnTyper::CsvColumnTyper() : repeated_(texts_.pool()) {}

void CsvColumnTyper::reserve(std::size_t rows) {
    expected_rows_ = rows;
    if (shape_ != Shape::text) {
        typed_.reserve(rows);
        return;
    }
    texts_.reserve(rows);
    if (!repeated_.interning()) {
        reserve_pool();
    }
}

std::uint32_t CsvColumnTyper::pool_text(std::string_view field) {
    const bool was_interning = repeated_.interning();
    const std::uint32_t index = repeated_.add(field);
    if (was_interning && !repeated_.interning()) {
        reserve_pool();
    }
    return index;
}

void CsvColumnTyper::reserve_pool() {
    // From the texts so far, room for the texts of the rows to come, so a pool of a million
    // addresses is not built by doubling (each doubling copies it and touches fresh memory).
    const std::size_t texts_pooled = repeated_.judged();
    if (expected_rows_ <= texts_pooled || texts_pooled == 0) {
        return;
    }
    StringPool& pool = texts_.pool();
    const double bytes_per_text = static_cast<double>(pool.bytes()) / static_cast<double>(texts_pooled);
    const std::size_t texts = pool.size() + (expected_rows_ - std::min(expected_rows_, size()));
    pool.reserve(texts, pool.bytes() +
                            static_cast<std::size_t>(bytes_per_text * 1.1 * static_cast<double>(texts - pool.size())));
}

void CsvColumnTyper::append_text(std::string_view field) {
    texts_.append_pooled_text(pool_text(field));
}

void CsvColumnTyper::keep_written_form(std::string_view field) {
    written_forms_.emplace_back(static_cast<std::uint32_t>(typed_.size() - 1), pool_text(field));
}

void CsvColumnTyper::become_text() {
    texts_.reserve(std::max(expected_rows_, typed_.size()));
    std::string form;
    std::size_t next_written = 0;
    for (std::size_t row = 0; row < typed_.size(); ++row) {
        if (next_written < written_forms_.size() && written_forms_[next_written].first == row) {
            texts_.append_pooled_text(written_forms_[next_written++].second);
            continue;
        }
        const CellRef cell = typed_.cell(row);
        if (cell.is_missing()) {
            texts_.append_missing();
            continue;
        }
        form.clear();
        append_text_form(form, cell);  // whole numbers, and reals and booleans written as their text form
        append_text(form);
    }
    shape_ = Shape::text;
    typed_ = ColumnBuilder();
    written_forms_ = {};
}

void CsvColumnTyper::add_missing() {
    if (shape_ == Shape::text) {
        texts_.append_missing();
    } else {
        typed_.append_missing();
    }
}

void CsvColumnTyper::add(std::string_view field) {
    if (is_missing_marker(field)) {
        add_missing();
        return;
    }
    switch (shape_) {
        case Shape::text:
            append_text(field);
            return;
        case Shape::undecided:
        case Shape::integer:
            if (const auto integer = parse_csv_integer(field)) {
                shape_ = Shape::integer;
                typed_.append_integer(*integer);
                return;
            }
            if (const auto real = parse_csv_real(field)) {
                shape_ = Shape::real;
                append_real(field, *real);
                return;
            }
            if (shape_ == Shape::undecided) {
                if (const auto boolean = parse_csv_boolean(field)) {
                    shape_ = Shape::boolean;
                    append_boolean(field, *boolean);
                    return;
                }
            }
            break;
        case Shape::real:
            if (const auto integer = parse_csv_integer(field)) {
                typed_.append_integer(*integer);
                return;
            }
            if (const auto real = parse_csv_real(field)) {
                append_real(field, *real);
                return;
            }
            break;
        case Shape::boolean:
            if (const auto boolean = parse_csv_boolean(field)) {
                append_boolean(field, *boolean);
                return;
            }
            break;
    }
    become_text();
    append_text(field);
}

void CsvColumnTyper::append_real(std::string_view field, const CsvReal& real) {
    typed_.append_real(real.value);
    if (!real.written_as_text_form) {
        keep_written_form(field);
    }
}

void CsvColumnTyper::append_boolean(std::string_view field, bool value) {
    typed_.append_boolean(value);
    if (field != (value ? "True" : "False")) {
        keep_written_form(field);
    }
}

ColumnPtr CsvColumnTyper::finish() {
    // Typed cells settle by the column rules: whole numbers stay integers across gaps, and an
    // all-missing column is a real column.
    if (shape_ == Shape::text || size() == 0) {
        return texts_.finish(ColumnKind::text);
    }
    return typed_.finish(ColumnKind::text);
}

}  // namespace loomtide
