#include "file_io/xlsx_sheet_reader.h"

#include <charconv>
#include <cmath>

#include <fast_float/fast_float.h>

#include "core/cell_ops.h"
#include "core/limits.h"
#include "file_io/header_names.h"
#include "file_io/missing_markers.h"
#include "file_io/read_failure.h"
#include "file_io/xml_entry_parser.h"

namespace loomtide {

namespace {

enum class CellType : std::uint8_t { number, shared, inline_text, formula_text, boolean, error, date_text };

CellType cell_type(const char* t) noexcept {
    if (!t) {
        return CellType::number;
    }
    const std::string_view type(t);
    if (type == "s") return CellType::shared;
    if (type == "str") return CellType::formula_text;
    if (type == "inlineStr") return CellType::inline_text;
    if (type == "b") return CellType::boolean;
    if (type == "e") return CellType::error;
    if (type == "d") return CellType::date_text;
    return CellType::number;
}

std::uint64_t parse_unsigned(std::string_view text) noexcept {
    std::uint64_t value = 0;
    const auto answer = std::from_chars(text.data(), text.data() + text.size(), value);
    return answer.ec == std::errc() ? value : UINT64_MAX;
}

// A cell's value as the sheet reader hands it to a column: a view, and for a shared string the
// pool index that lets the column share the text instead of copying it.
struct CellValue {
    CellRef ref;
    std::int64_t pooled = -1;
    std::string owned;  // time-of-day text
};

class SheetHandler : public XmlHandler {
public:
    explicit SheetHandler(const SheetContext& context) : context_(context) {}

    void start(std::string_view name, const char** attributes) override {
        if (name == "c") {
            start_cell(attributes);
        } else if (name == "v") {
            in_value_ = true;
            value_.clear();
        } else if (name == "row") {
            const char* r = find_attribute(attributes, "r");
            row_ = r ? parse_unsigned(r) : row_ + 1;
            column_ = SIZE_MAX;  // the first cell without `r` is column A
        } else if (name == "is") {
            in_inline_ = true;
            value_.clear();
            has_value_ = true;
        } else if (name == "t" && in_inline_ && phonetic_depth_ == 0) {
            in_value_ = true;
        } else if (name == "rPh") {
            ++phonetic_depth_;
        }
    }

    void end(std::string_view name) override {
        if (name == "v") {
            in_value_ = false;
            has_value_ = true;
        } else if (name == "c") {
            if (has_value_) {
                emit();
            }
        } else if (name == "t") {
            in_value_ = false;
        } else if (name == "is") {
            in_inline_ = false;
        } else if (name == "rPh") {
            --phonetic_depth_;
        } else if (name == "sheetData") {
            stop();  // merged cells, filters and the rest do not hold values
        }
    }

    void text(std::string_view chunk) override {
        if (in_value_) {
            value_ += chunk;
        }
    }

    Table finish();

private:
    void start_cell(const char** attributes) {
        const char* r = nullptr;
        const char* t = nullptr;
        const char* s = nullptr;
        for (const char** a = attributes; *a; a += 2) {
            const std::string_view key = local_name(a[0]);
            if (key == "r") r = a[1];
            else if (key == "t") t = a[1];
            else if (key == "s") s = a[1];
        }
        if (r) {
            std::size_t column = 0;
            const char* p = r;
            for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
                column = column * 26 + static_cast<std::size_t>((*p & ~0x20) - 'A' + 1);
                if (column > 1'000'000) {
                    throw ReadFailure("a cell reference out of range");
                }
            }
            if (column == 0) {
                throw ReadFailure("a cell reference without a column");
            }
            column_ = column - 1;
            if (*p) {
                row_ = parse_unsigned(p);
            }
        } else {
            ++column_;
        }
        type_ = cell_type(t);
        style_ = s ? parse_unsigned(s) : 0;
        has_value_ = false;
        value_.clear();
    }

    NumberFormatKind format_kind() const noexcept {
        return style_ < context_.formats.size() ? context_.formats[style_] : NumberFormatKind::number;
    }

    void number_value(CellValue& out) const {
        const std::string_view text = value_;
        // Whole numbers as most producers write them: digits only.
        std::int64_t integer = 0;
        const auto int_answer = std::from_chars(text.data(), text.data() + text.size(), integer);
        const bool plain_integer = int_answer.ec == std::errc() && int_answer.ptr == text.data() + text.size();
        double number = static_cast<double>(integer);
        if (!plain_integer) {
            const auto answer = fast_float::from_chars(text.data(), text.data() + text.size(), number);
            if ((answer.ec != std::errc() && answer.ec != std::errc::result_out_of_range) ||
                answer.ptr != text.data() + text.size()) {
                throw ReadFailure("a number cell that is not a number");
            }
        }
        const NumberFormatKind kind = format_kind();
        if (kind != NumberFormatKind::number) {
            const double precision = written_precision(text, number);
            // A serial below one day under a date format is a time of day, as under a time format:
            // the 1900 system has no day 0 (the 1904 system starts with it).
            if (kind == NumberFormatKind::time || (number >= 0.0 && number < 1.0 && !context_.date1904)) {
                if (auto time = serial_to_time_text(number, precision)) {
                    out.owned = std::move(*time);
                    out.ref = CellRef::text(out.owned);
                    return;
                }
            } else if (const auto date = serial_to_datetime(number, context_.date1904, precision)) {
                out.ref = CellRef::datetime(*date);
                return;
            }
        }
        if (plain_integer) {
            out.ref = CellRef::integer(integer);
        } else if (std::trunc(number) == number && number >= -9.223372036854775808e18 &&
                   number < 9.223372036854775808e18) {
            out.ref = CellRef::integer(static_cast<std::int64_t>(number));
        } else {
            out.ref = CellRef::real(number);
        }
    }

    void text_value(CellValue& out) {
        decode_ooxml_escapes(value_);
        if (!is_missing_marker(value_)) {
            out.ref = CellRef::text(value_);
        }
    }

    // Header cells keep marker texts such as NA: a column may well be called that.
    void value(CellValue& out, bool header) {
        switch (type_) {
            case CellType::shared: {
                const std::uint64_t index = parse_unsigned(value_);
                if (index >= context_.strings.count()) {
                    throw ReadFailure("a shared string that does not exist");
                }
                if (header || !context_.strings.missing[index]) {
                    out.ref = CellRef::text(context_.strings.pool->get(static_cast<std::uint32_t>(index)));
                    out.pooled = static_cast<std::int64_t>(index);
                }
                return;
            }
            case CellType::inline_text:
            case CellType::formula_text:
                if (header) {
                    decode_ooxml_escapes(value_);
                    out.ref = CellRef::text(value_);
                } else {
                    text_value(out);
                }
                return;
            case CellType::boolean:
                if (value_ == "1" || value_ == "true") {
                    out.ref = CellRef::boolean(true);
                } else if (value_ == "0" || value_ == "false") {
                    out.ref = CellRef::boolean(false);
                }
                return;
            case CellType::error: return;  // #DIV/0!, #N/A...: a formula without a value
            case CellType::date_text: {
                std::string_view text = value_;
                if (!text.empty() && text.back() == 'Z') {
                    text.remove_suffix(1);
                }
                if (const auto date = parse_date_text(text)) {
                    out.ref = CellRef::datetime(*date);
                } else {
                    text_value(out);
                }
                return;
            }
            case CellType::number:
                if (!value_.empty()) {
                    number_value(out);
                }
                return;
        }
    }

    void emit() {
        if (header_row_ == 0) {
            header_row_ = row_;
        }
        if (row_ < header_row_) {
            throw ReadFailure("rows out of order");
        }
        const std::uint64_t data_row = row_ - header_row_ - 1;  // wraps for the header row itself
        if (row_ > header_row_ && data_row > MAX_ROWS) {
            // The limits test would refuse the table anyway; say so before padding it out.
            validate_dataframe_limits(Table(MAX_ROWS + 1), "file");
        }
        if (column_ > MAX_COLUMNS) {
            too_many_columns_ = true;  // refused once all rows were counted, in the limits' order
            return;
        }
        if (row_ == header_row_) {
            CellValue header_value;
            value(header_value, true);
            if (header_.size() <= column_) {
                header_.resize(column_ + 1);
            }
            header_[column_] = Cell(header_value.ref);
            return;
        }
        CellValue cell;
        value(cell, false);
        while (columns_.size() <= column_) {
            columns_.emplace_back(context_.strings.pool, 0);
        }
        ColumnBuilder& builder = columns_[column_];
        if (builder.size() > data_row) {
            return;  // a second cell at the same place: the first stands
        }
        while (builder.size() < data_row) {
            builder.append_missing();
        }
        if (cell.pooled >= 0) {
            builder.append_pooled_text(static_cast<std::uint32_t>(cell.pooled));
        } else {
            builder.append(cell.ref);
        }
        data_rows_ = std::max<std::uint64_t>(data_rows_, data_row + 1);
    }

    const SheetContext& context_;
    std::uint64_t row_ = 0;
    std::size_t column_ = SIZE_MAX;
    CellType type_ = CellType::number;
    std::uint64_t style_ = 0;
    bool has_value_ = false;
    bool in_value_ = false;
    bool in_inline_ = false;
    int phonetic_depth_ = 0;
    std::string value_;

    std::uint64_t header_row_ = 0;
    std::vector<Cell> header_;
    std::vector<ColumnBuilder> columns_;
    std::uint64_t data_rows_ = 0;
    bool too_many_columns_ = false;
};

Table SheetHandler::finish() {
    if (header_row_ == 0) {
        return Table();
    }
    if (too_many_columns_) {
        validate_dataframe_limits(Table(std::vector<std::string>(MAX_COLUMNS + 1),
                                        std::vector<ColumnPtr>(MAX_COLUMNS + 1, ColumnBuilder().finish())),
                                  "file");
    }
    const std::size_t width = std::max(header_.size(), columns_.size());
    header_.resize(width);
    while (columns_.size() < width) {
        columns_.emplace_back(context_.strings.pool, 0);
    }
    std::vector<ColumnPtr> built;
    built.reserve(width);
    for (auto& builder : columns_) {
        while (builder.size() < data_rows_) {
            builder.append_missing();
        }
        built.push_back(builder.finish(ColumnKind::text));
    }
    return Table(header_names(header_), std::move(built));
}

}  // namespace

Table read_sheet_part(const ZipArchive& archive, std::uint64_t index, const SheetContext& context) {
    SheetHandler handler(context);
    parse_xml_entry(archive, index, handler);
    return handler.finish();
}

}  // namespace loomtide
