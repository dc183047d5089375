#include "file_io/xlsx_sheet_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include <fast_float/fast_float.h>

#include "core/cell_ops.h"
#include "core/limits.h"
#include "core/text_interner.h"
#include "file_io/cell_budget.h"
#include "file_io/entry_prefetcher.h"
#include "file_io/header_names.h"
#include "file_io/missing_markers.h"
#include "file_io/read_failure.h"
#include "file_io/xlsx_cell_pipeline.h"
#include "file_io/xlsx_placed_cells.h"
#include "file_io/xml_entry_parser.h"
#include "file_io/xml_text.h"

namespace loomtide {

namespace {

// Whether an _xHHHH_ escape may stand in the text; most texts are short, so a plain loop.
bool may_hold_escape(std::string_view text) noexcept {
    if (text.size() < 7) {
        return false;
    }
    const char* p = text.data();
    const char* const last = text.data() + text.size() - 6;  // an escape takes seven bytes
    while ((p = static_cast<const char*>(std::memchr(p, '_', static_cast<std::size_t>(last - p))))) {
        if (p[1] == 'x') {
            return true;
        }
        ++p;
    }
    return false;
}

// The value without the white space around it; nearly every value has none, so the call is
// saved for the few that do.
std::string_view trimmed(std::string_view text) noexcept {
    if (!text.empty() && !is_xml_space(text.front()) && !is_xml_space(text.back())) {
        return text;
    }
    return trim_xml_space(text);
}

// The value of a whole number written as digits with an optional minus sign, as from_chars
// reads it; nullopt for anything else. Up to 18 digits, which cannot overflow: longer ones are
// left to from_chars.
std::optional<std::int64_t> short_integer(std::string_view text) noexcept {
    constexpr std::size_t SAFE_DIGITS = 18;
    const bool negative = !text.empty() && text.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    if (text.size() == first || text.size() - first > SAFE_DIGITS) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
        if (digit > 9) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::int64_t>(digit);
    }
    return negative ? -value : value;
}

// A cell's value as the sheet reader hands it to a column: a view, and for a shared string the
// pool index that lets the column share the text instead of copying it.
struct CellValue {
    CellRef ref;
    std::int64_t pooled = -1;
};

class SheetHandler final : public PlacedCellSink {
public:
    explicit SheetHandler(const SheetContext& context)
        : context_(context),
          shared_texts_(context.strings.pool->size()),
          shared_bytes_(context.strings.pool->bytes()) {}

    void expected_rows(std::uint64_t rows) override { expected_rows_ = rows; }

    // The cell is read where it lies rather than copied into members: a copy would read its
    // fields in wider pieces than they were just written in, and wait for the writes to land.
    void cell(const PlacedCell& cell) override {
        cell_ = &cell;
        emit();
    }

    Table finish();

private:
    NumberFormatKind format_kind() const noexcept {
        return cell_->style < context_.formats.size() ? context_.formats[cell_->style] : NumberFormatKind::number;
    }

    // `text` is the value without the white space around it, and not empty.
    void number_value(CellValue& out, std::string_view text) {
        // Whole numbers as most producers write them: digits only.
        const std::optional<std::int64_t> short_value = short_integer(text);
        std::int64_t integer = short_value.value_or(0);
        bool plain_integer = short_value.has_value();
        if (!plain_integer && text.size() > 18) {
            const auto int_answer = std::from_chars(text.data(), text.data() + text.size(), integer);
            plain_integer = int_answer.ec == std::errc() && int_answer.ptr == text.data() + text.size();
        }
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
            // A whole serial has no time part to snap, however precisely it was written.
            const double precision = plain_integer ? 0.0 : written_precision(text, number);
            // A serial below one day under a date format is a time of day, as under a clock format:
            // the 1900 system has no day 0 (the 1904 system starts with it).
            std::optional<std::string> time;
            if (kind == NumberFormatKind::elapsed) {
                time = serial_to_elapsed_text(number, precision);
            } else if (kind == NumberFormatKind::time_of_day || (number >= 0.0 && number < 1.0 && !context_.date1904)) {
                time = serial_to_clock_text(number, precision);
            } else if (const auto date = serial_to_datetime(number, context_.date1904, precision)) {
                out.ref = CellRef::datetime(*date);
                return;
            }
            if (time) {
                time_text_ = std::move(*time);
                out.ref = CellRef::text(time_text_);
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

    // The value with its _xHHHH_ escapes replaced.
    std::string_view unescaped_value() {
        if (!may_hold_escape(cell_->text)) {
            return cell_->text;
        }
        unescaped_.assign(cell_->text);
        decode_ooxml_escapes(unescaped_);
        return unescaped_;
    }

    void text_value(CellValue& out, bool keep_markers) {
        const std::string_view text = unescaped_value();
        if (keep_markers || !is_missing_marker(text)) {
            out.ref = CellRef::text(text);
        }
    }

    // With `keep_markers`, the value as written: marker texts such as NA and the error #N/A
    // stay texts (a column may well be called NA, and such a cell was written all the same).
    void value(CellValue& out, bool keep_markers) {
        switch (cell_->type) {
            case CellType::shared: {
                const std::string_view digits = trimmed(cell_->text);
                if (digits.empty()) {
                    return;  // <v/>: an empty cell, as other readers take it
                }
                const std::uint64_t index = parse_unsigned(digits);
                if (index >= context_.strings.count()) {
                    throw ReadFailure("a shared string that does not exist");
                }
                if (keep_markers || !context_.strings.missing[index]) {
                    out.ref = CellRef::text(context_.strings.pool->get(static_cast<std::uint32_t>(index)));
                    out.pooled = static_cast<std::int64_t>(index);
                }
                return;
            }
            case CellType::inline_text:
            case CellType::formula_text:
            case CellType::error:  // #DIV/0!, #VALUE!...: as the spreadsheet shows them; #N/A is a marker
                text_value(out, keep_markers);
                return;
            case CellType::boolean: {
                const std::string_view flag = trimmed(cell_->text);
                if (flag == "1" || flag == "true") {
                    out.ref = CellRef::boolean(true);
                } else if (flag == "0" || flag == "false") {
                    out.ref = CellRef::boolean(false);
                }
                return;
            }
            case CellType::date_text: {
                std::string_view text = cell_->text;
                if (!text.empty() && text.back() == 'Z') {
                    text.remove_suffix(1);
                }
                if (const auto date = parse_date_text(text)) {
                    out.ref = CellRef::datetime(*date);
                } else {
                    text_value(out, keep_markers);
                }
                return;
            }
            case CellType::number:
                if (const std::string_view number = trimmed(cell_->text); !number.empty()) {
                    number_value(out, number);
                }
                return;
        }
    }

    void emit() {
        if (!header_found_ || cell_->row == header_row_) {
            header_cell();
            return;
        }
        if (cell_->row < header_row_) {
            throw ReadFailure("rows out of order");
        }
        CellValue cell;
        value(cell, false);
        if (cell.ref.is_missing() && !written()) {
            // Like a cell never written: a gap before a later value pads it, and rows after the
            // last written value end nothing.
            return;
        }
        const std::uint64_t data_row = cell_->row - header_row_ - 1;
        if (data_row > MAX_ROWS) {
            // The limits test would refuse the table anyway; say so before padding it out.
            validate_dataframe_limits(Table(MAX_ROWS + 1), "file");
        }
        if (cell.ref.is_missing()) {
            // A marker or #N/A was written: its row is content, padded with missing cells.
            if (data_row >= data_rows_) {
                const std::uint64_t width = std::max<std::uint64_t>(header_.size(), columns_.size());
                check_cells_for_bytes(width * (data_row + 1), cell_->bytes_read);
                data_rows_ = data_row + 1;
            }
            return;
        }
        if (cell_->column >= MAX_COLUMNS) {
            too_many_columns_ = true;  // refused once all rows were counted, in the limits' order
            return;
        }
        // Every column is padded to the longest with missing cells: weigh them before they are built.
        if (data_row >= data_rows_ || cell_->column >= columns_.size()) {
            const std::uint64_t width = std::max<std::uint64_t>({header_.size(), columns_.size(), cell_->column + 1});
            check_cells_for_bytes(width * std::max(data_rows_, data_row + 1), cell_->bytes_read);
        }
        while (columns_.size() <= cell_->column) {
            columns_.emplace_back(context_.strings.pool, reservation());
            texts_.emplace_back(*context_.strings.pool);
        }
        ColumnBuilder& builder = columns_[cell_->column];
        if (builder.size() > data_row) {
            return;  // a second cell at the same place: the first stands
        }
        while (builder.size() < data_row) {
            builder.append_missing();
        }
        if (cell.pooled >= 0) {
            builder.append_pooled_text(static_cast<std::uint32_t>(cell.pooled));
        } else if (cell.ref.kind() == CellKind::text) {
            // Inline texts repeat as much as shared ones: each column stores a repeated one once.
            builder.append_pooled_text(texts_[cell_->column].add(cell.ref.as_text()));
        } else {
            append_value(builder, cell.ref);
        }
        data_rows_ = std::max<std::uint64_t>(data_rows_, data_row + 1);
        if (!pool_reserved_ && data_row >= POOL_SAMPLE_ROWS) {
            reserve_pool(data_row);
        }
    }

    // A text is pooled by the caller; the other kinds are appended without going through the
    // builder's own dispatch on the kind, which the hot loop would pay for every cell.
    static void append_value(ColumnBuilder& builder, const CellRef& ref) {
        switch (ref.kind()) {
            case CellKind::integer:
                builder.append_integer(ref.as_integer());
                return;
            case CellKind::real:
                builder.append_real(ref.as_real());
                return;
            case CellKind::datetime:
                builder.append_datetime(ref.as_datetime());
                return;
            default:
                builder.append(ref);
                return;
        }
    }

    // Whether the cell being emitted holds a value as written, markers and errors included:
    // empty values and empty texts are no content.
    bool written() {
        CellValue as_written;
        value(as_written, true);
        return holds_value(as_written.ref);
    }

    static bool holds_value(const CellRef& ref) noexcept {
        return !ref.is_missing() && !(ref.kind() == CellKind::text && ref.as_text().empty());
    }

    // The header is the first row holding a written value, marker words such as NA and errors
    // included: rows above it that hold only empty values are not taken for it.
    void header_cell() {
        CellValue name;
        value(name, true);
        if (!holds_value(name.ref)) {
            return;  // a generated name, unless a later cell makes the column
        }
        if (!header_found_) {
            header_found_ = true;
            header_row_ = cell_->row;
        }
        if (cell_->column >= MAX_COLUMNS) {
            too_many_columns_ = true;
            return;
        }
        if (header_.size() <= cell_->column) {
            header_.resize(cell_->column + 1);
        }
        header_[cell_->column] = Cell(name.ref);
    }

    // Cells that the bytes read so far could hold.
    std::uint64_t cells_read_bytes_hold() const noexcept { return cell_->bytes_read / MIN_CELL_BYTES; }

    // Rows each column is built for at first: the producer's count, within what the bytes read
    // so far could hold, so a false count cannot claim memory.
    std::size_t reservation() noexcept {
        const std::uint64_t room = cells_read_bytes_hold();
        const std::uint64_t rows = std::min(expected_rows_, room > reserved_cells_ ? room - reserved_cells_ : 0);
        reserved_cells_ += rows;
        return static_cast<std::size_t>(rows);
    }

    // Once the first rows show what the texts cost, the pool is sized for the expected rows
    // rather than growing by copies; a wrong guess only means growing as before.
    void reserve_pool(std::uint64_t rows_read) {
        pool_reserved_ = true;
        StringPool& pool = *context_.strings.pool;
        const std::size_t texts_added = pool.size() - shared_texts_;
        if (expected_rows_ <= rows_read || texts_added == 0) {
            return;
        }
        const double scale = static_cast<double>(expected_rows_) / static_cast<double>(rows_read) * 1.1;
        const auto texts =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(texts_added * scale), cells_read_bytes_hold());
        const auto bytes = std::min<std::uint64_t>(
            static_cast<std::uint64_t>(static_cast<double>(pool.bytes() - shared_bytes_) * scale), cell_->bytes_read);
        pool.reserve(static_cast<std::size_t>(shared_texts_ + texts), static_cast<std::size_t>(shared_bytes_ + bytes));
    }

    const SheetContext& context_;
    // The cell being emitted; memory is sized by its bytes_read, the part's bytes read so far,
    // not by the sizes the part declares.
    const PlacedCell* cell_ = nullptr;
    // Texts a value's view may point into, valid until the next value is read.
    std::string unescaped_;
    std::string time_text_;

    static constexpr std::uint64_t MIN_CELL_BYTES = 15;  // <c><v>1</v></c>
    static constexpr std::uint64_t POOL_SAMPLE_ROWS = 4096;
    std::uint64_t reserved_cells_ = 0;
    std::uint64_t expected_rows_ = 0;
    std::size_t shared_texts_ = 0;  // the pool's texts and bytes before the sheet's own
    std::size_t shared_bytes_ = 0;
    bool pool_reserved_ = false;

    bool header_found_ = false;
    std::uint64_t header_row_ = 0;
    std::vector<Cell> header_;
    std::vector<ColumnBuilder> columns_;
    std::vector<RepeatedTexts> texts_;  // by column, as columns_
    std::uint64_t data_rows_ = 0;
    bool too_many_columns_ = false;
};

Table SheetHandler::finish() {
    if (!header_found_) {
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

Table read_cells(ByteSource& source, bool read_to_end, const SheetContext& context) {
    SheetCellPipeline cells(source, read_to_end);
    SheetHandler handler(context);
    cells.replay(handler);
    Table table = handler.finish();
    cells.finish();
    return table;
}

}  // namespace

Table read_sheet_xml(ByteSource& source, const SheetContext& context) {
    return read_cells(source, false, context);
}

Table read_sheet_part(const ZipArchive& archive, std::uint64_t index, const SheetContext& context) {
    // The scanning stops at the end of the cells; the entry is still checked whole.
    EntryPrefetcher entry(archive, index);
    return read_cells(entry, true, context);
}

}  // namespace loomtide
