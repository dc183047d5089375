#include "file_io/csv_typing.h"

#include <algorithm>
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
    if (negative && value == 0) {
        return std::nullopt;  // -0 would come back as 0
    }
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

void CsvColumnTyper::reserve(std::size_t rows) {
    const std::size_t seen = std::max<std::size_t>(size(), 1);
    const std::size_t text_bytes = text_bytes_ / seen * rows + rows;
    if (shape_ != Shape::text) {
        typed_ = [&] {
            ColumnBuilder bigger(rows);
            for (std::size_t row = 0; row < typed_.size(); ++row) {
                bigger.append(typed_.cell(row));
            }
            return bigger;
        }();
    }
    if (shape_ != Shape::integer && shape_ != Shape::undecided) {
        texts_ = [&] {
            ColumnBuilder bigger(rows);
            bigger.pool().reserve(rows, text_bytes);
            for (std::size_t row = 0; row < texts_.size(); ++row) {
                bigger.append(texts_.cell(row));
            }
            return bigger;
        }();
    }
}

void CsvColumnTyper::append_text(std::string_view field) {
    texts_.append_text(field);
    text_bytes_ += field.size();
}

void CsvColumnTyper::catch_up_texts() {
    char digits[24];
    while (texts_.size() < typed_.size()) {
        const CellRef cell = typed_.cell(texts_.size());
        if (cell.kind() == CellKind::integer) {
            const auto end = std::to_chars(digits, digits + sizeof digits, cell.as_integer()).ptr;
            append_text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        } else {
            texts_.append_missing();  // reals and booleans kept their text all along
        }
    }
}

void CsvColumnTyper::become_text() {
    catch_up_texts();
    shape_ = Shape::text;
    typed_ = ColumnBuilder();
}

void CsvColumnTyper::add_missing() {
    if (shape_ == Shape::text) {
        texts_.append_missing();
        return;
    }
    typed_.append_missing();
    if (shape_ == Shape::real || shape_ == Shape::boolean) {
        texts_.append_missing();
    }
}

void CsvColumnTyper::add(std::string_view field) {
    if (is_missing_marker(field)) {
        add_missing();
        return;
    }
    switch (shape_) {
        case Shape::text: append_text(field); return;
        case Shape::undecided:
        case Shape::integer:
            if (const auto integer = parse_csv_integer(field)) {
                shape_ = Shape::integer;
                typed_.append_integer(*integer);
                return;
            }
            if (const auto real = parse_csv_real(field)) {
                catch_up_texts();
                shape_ = Shape::real;
                typed_.append_real(*real);
                append_text(field);
                return;
            }
            if (shape_ == Shape::undecided) {
                if (const auto boolean = parse_csv_boolean(field)) {
                    catch_up_texts();
                    shape_ = Shape::boolean;
                    typed_.append_boolean(*boolean);
                    append_text(field);
                    return;
                }
            }
            break;
        case Shape::real:
            if (const auto integer = parse_csv_integer(field)) {
                typed_.append_integer(*integer);
                append_text(field);
                return;
            }
            if (const auto real = parse_csv_real(field)) {
                typed_.append_real(*real);
                append_text(field);
                return;
            }
            break;
        case Shape::boolean:
            if (const auto boolean = parse_csv_boolean(field)) {
                typed_.append_boolean(*boolean);
                append_text(field);
                return;
            }
            break;
    }
    become_text();
    append_text(field);
}

ColumnPtr CsvColumnTyper::finish() {
    // Typed cells settle by the column rules: whole numbers with a gap become reals, and an
    // all-missing column is a real column.
    if (shape_ == Shape::text || size() == 0) {
        return texts_.finish(ColumnKind::text);
    }
    return typed_.finish(ColumnKind::text);
}

}  // namespace loomtide
