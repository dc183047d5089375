#include "file_io/csv_typing.h"

#include <bit>
#include <charconv>
#include <limits>

#include <fast_float/fast_float.h>

#include "file_io/missing_markers.h"

namespace loomtide {

namespace {

bool is_digit(char ch) noexcept { return ch >= '0' && ch <= '9'; }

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
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (value > limit) {
        return std::nullopt;
    }
    return negative ? static_cast<std::int64_t>(~value + 1) : static_cast<std::int64_t>(value);
}

std::optional<double> parse_csv_real(std::string_view field) noexcept {
    std::size_t pos = field.empty() || field[0] != '-' ? 0 : 1;
    const std::size_t int_begin = pos;
    while (pos < field.size() && is_digit(field[pos])) {
        ++pos;
    }
    const std::size_t int_digits = pos - int_begin;
    if (int_digits > 1 && field[int_begin] == '0') {
        return std::nullopt;
    }
    std::size_t frac_digits = 0;
    bool has_point_or_exponent = false;
    if (pos < field.size() && field[pos] == '.') {
        has_point_or_exponent = true;
        ++pos;
        const std::size_t frac_begin = pos;
        while (pos < field.size() && is_digit(field[pos])) {
            ++pos;
        }
        frac_digits = pos - frac_begin;
    }
    if (int_digits + frac_digits == 0) {
        return std::nullopt;
    }
    if (pos < field.size() && (field[pos] == 'e' || field[pos] == 'E')) {
        has_point_or_exponent = true;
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
    if (pos != field.size() || !has_point_or_exponent) {
        return std::nullopt;  // whole numbers are integers or, beyond 64 bits, text
    }
    double value = 0.0;
    const auto answer = fast_float::from_chars(field.data(), field.data() + field.size(), value);
    if (answer.ec != std::errc() && answer.ec != std::errc::result_out_of_range) {
        return std::nullopt;
    }
    return value;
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

CsvColumnTyper::CsvColumnTyper(std::size_t expected_rows) : texts_(expected_rows) {}

void CsvColumnTyper::become_text() {
    shape_ = Shape::text;
    values_.clear();
    values_.shrink_to_fit();
}

void CsvColumnTyper::add_missing() {
    texts_.append_missing();
    if (shape_ != Shape::text) {
        values_.push_back(0);
    }
}

void CsvColumnTyper::add(std::string_view field) {
    if (is_missing_marker(field)) {
        add_missing();
        return;
    }
    texts_.append_text(field);
    switch (shape_) {
        case Shape::text: return;
        case Shape::undecided:
        case Shape::integer:
            if (const auto integer = parse_csv_integer(field)) {
                shape_ = Shape::integer;
                values_.push_back(static_cast<std::uint64_t>(*integer));
                return;
            }
            if (const auto real = parse_csv_real(field)) {
                if (shape_ == Shape::integer) {
                    // The column turns real: the integers seen so far are held as reals.
                    for (std::size_t i = 0; i < values_.size(); ++i) {
                        values_[i] = std::bit_cast<std::uint64_t>(
                            static_cast<double>(static_cast<std::int64_t>(values_[i])));
                    }
                }
                shape_ = Shape::real;
                values_.push_back(std::bit_cast<std::uint64_t>(*real));
                return;
            }
            if (shape_ == Shape::undecided) {
                if (const auto boolean = parse_csv_boolean(field)) {
                    shape_ = Shape::boolean;
                    values_.push_back(*boolean ? 1 : 0);
                    return;
                }
            }
            become_text();
            return;
        case Shape::real:
            if (const auto integer = parse_csv_integer(field)) {
                values_.push_back(std::bit_cast<std::uint64_t>(static_cast<double>(*integer)));
                return;
            }
            if (const auto real = parse_csv_real(field)) {
                values_.push_back(std::bit_cast<std::uint64_t>(*real));
                return;
            }
            become_text();
            return;
        case Shape::boolean:
            if (const auto boolean = parse_csv_boolean(field)) {
                values_.push_back(*boolean ? 1 : 0);
                return;
            }
            become_text();
            return;
    }
}

ColumnPtr CsvColumnTyper::finish() {
    const std::size_t rows = texts_.size();
    if (shape_ == Shape::text || shape_ == Shape::undecided || rows == 0) {
        // An all-missing column settles as real; a column without rows stays text.
        return texts_.finish(ColumnKind::text);
    }
    ColumnPtr as_text = texts_.finish(ColumnKind::text);
    ColumnBuilder typed(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        if (as_text->is_missing(row)) {
            typed.append_missing();
            continue;
        }
        const std::uint64_t value = values_[row];
        switch (shape_) {
            case Shape::integer: typed.append_integer(static_cast<std::int64_t>(value)); break;
            case Shape::real: typed.append_real(std::bit_cast<double>(value)); break;
            default: typed.append_boolean(value != 0); break;
        }
    }
    return typed.finish();
}

}  // namespace loomtide
