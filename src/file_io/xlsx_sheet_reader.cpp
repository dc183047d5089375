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
#include "file_io/xlsx_serials.h"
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

// A number cell's value as written: whole, or a double.
struct WrittenNumber {
    std::int64_t integer = 0;
    double real = 0.0;
    bool whole = false;
};

// Numbers as most producers write them, an optional minus sign, digits and an optional point
// followed by digits, read in one pass; false for any other form, left to the full readers.
// Whole numbers of up to 18 digits cannot overflow. A fraction of up to 19 digits in all whose
// digits make at most 2^53 is the digits divided by an exact power of ten, which rounds once:
// the very double that fast_float's exact path gives.
[[gnu::always_inline]] inline bool read_plain_number(std::string_view text, WrittenNumber& out) noexcept {
    constexpr std::size_t WHOLE_DIGITS = 18;
    constexpr std::size_t FRACTION_DIGITS = 19;
    constexpr std::uint64_t EXACT_MANTISSA = std::uint64_t{1} << 53;
    static constexpr double POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    // Digits past 19 may wrap the value: such a number is refused below, whatever it holds.
    std::uint64_t digits = 0;
    const char* const first = p;
    for (; p != end; ++p) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
        if (digit > 9) {
            break;
        }
        digits = digits * 10 + digit;
    }
    const auto whole_digits = static_cast<std::size_t>(p - first);
    if (whole_digits == 0 || whole_digits > WHOLE_DIGITS) {
        return false;
    }
    if (p == end) {
        const auto value = static_cast<std::int64_t>(digits);
        out.integer = negative ? -value : value;
        out.whole = true;
        return true;
    }
    if (*p != '.') {
        return false;
    }
    const char* const point = p++;
    for (; p != end; ++p) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
        if (digit > 9) {
            return false;
        }
        digits = digits * 10 + digit;
    }
    const auto decimals = static_cast<std::size_t>(end - point - 1);
    if (decimals == 0 || whole_digits + decimals > FRACTION_DIGITS || digits > EXACT_MANTISSA) {
        return false;
    }
    const double value = static_cast<double>(digits) / POWERS_OF_TEN[decimals];
    out.real = negative ? -value : value;
    return true;
}

// Any other number form, as from_chars and fast_float read it.
WrittenNumber read_other_number(std::string_view text) {
    WrittenNumber number;
    if (text.size() > 18) {
        const auto int_answer = std::from_chars(text.data(), text.data() + text.size(), number.integer);
        number.whole = int_answer.ec == std::errc() && int_answer.ptr == text.data() + text.size();
    }
    if (number.whole) {
        return number;
    }
    const auto answer = fast_float::from_chars(text.data(), text.data() + text.size(), number.real);
    if ((answer.ec != std::errc() && answer.ec != std::errc::result_out_of_range) ||
        answer.ptr != text.data() + text.size()) {
        throw ReadFailure("a number cell that is not a number");
    }
    return number;
}

// A cell's value as the general path takes it: a view, and for a shared string the pool index
// that lets the column share the text instead of copying it. The value readers hand a value
// to any target with these calls: none for a missing value, and a real that is not a number
// is missing too.
struct CellValue {
    CellRef ref;
    std::int64_t pooled = -1;

    void integer(std::int64_t value) noexcept { ref = CellRef::integer(value); }
    void real(double value) noexcept { ref = CellRef::real(value); }
    void datetime(DateTime value) noexcept { ref = CellRef::datetime(value); }
    void boolean(bool value) noexcept { ref = CellRef::boolean(value); }
    void text(std::string_view value) noexcept { ref = CellRef::text(value); }
    void shared_text(std::uint32_t index, std::string_view value) noexcept {
        ref = CellRef::text(value);
        pooled = index;
    }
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
        // The common cell, a data row's value in a column already built and not yet filled to
        // this row, goes straight into its column; the rest take the general path, which reads
        // the value again.
        if (header_found_ && cell.row > header_row_ && cell.column < columns_.size()) {
            const std::uint64_t data_row = cell.row - header_row_ - 1;
            ColumnBuilder& builder = columns_[cell.column];
            if (builder.size() <= data_row) {
                ToColumn out(*this, builder, data_row);
                value(out, false);
                if (out.appended()) {
                    sample_pool(data_row);
                    return;
                }
            }
        }
        emit();
    }

    Table finish();

private:
    // Where the common cell's value goes: appended to its column once it proves to be one, with
    // the row's limits checked and the gap before it padded first, as the general path does.
    class ToColumn {
    public:
        ToColumn(SheetHandler& handler, ColumnBuilder& builder, std::uint64_t data_row) noexcept
            : handler_(handler), builder_(builder), data_row_(data_row) {}

        bool appended() const noexcept { return appended_; }

        void integer(std::int64_t value) {
            open();
            builder_.append_integer(value);
        }
        void real(double value) {
            if (std::isnan(value)) {
                return;  // a missing value
            }
            open();
            builder_.append_real(value);
        }
        void datetime(DateTime value) {
            open();
            builder_.append_datetime(value);
        }
        void boolean(bool value) {
            open();
            builder_.append_boolean(value);
        }
        // Inline texts repeat as much as shared ones: each column stores a repeated one once.
        void text(std::string_view value) {
            open();
            builder_.append_pooled_text(handler_.texts_[handler_.cell_->column].add(value));
        }
        void shared_text(std::uint32_t index, std::string_view) {
            open();
            builder_.append_pooled_text(index);
        }

    private:
        void open() {
            appended_ = true;
            if (data_row_ >= handler_.data_rows_ || builder_.size() < data_row_) {
                open_rows();
            }
        }

        // The first value of a row beyond the rows so far, or one after a gap in its column: kept
        // out of line, so that the common cell's path stays short.
        [[gnu::noinline]] void open_rows() {
            if (data_row_ >= handler_.data_rows_) {
                refuse_beyond_row_limit(data_row_);
                handler_.weigh_rows_up_to(data_row_);
            }
            while (builder_.size() < data_row_) {
                builder_.append_missing();
            }
        }

        SheetHandler& handler_;
        ColumnBuilder& builder_;
        std::uint64_t data_row_;
        bool appended_ = false;
    };

    NumberFormatKind format_kind() const noexcept {
        return cell_->style < context_.formats.size() ? context_.formats[cell_->style] : NumberFormatKind::number;
    }

    // `text` is the value without the white space around it, and not empty.
    template <typename Out>
    void number_value(Out& out, std::string_view text) {
        WrittenNumber number;
        if (!read_plain_number(text, number)) {
            number = read_other_number(text);
        }
        const NumberFormatKind kind = format_kind();
        if (kind != NumberFormatKind::number && date_or_time_value(out, number, kind, text)) {
            return;
        }
        if (number.whole) {
            out.integer(number.integer);
        } else if (std::trunc(number.real) == number.real && number.real >= -9.223372036854775808e18 &&
                   number.real < 9.223372036854775808e18) {
            out.integer(static_cast<std::int64_t>(number.real));
        } else {
            out.real(number.real);
        }
    }

    // A number under a date, clock or elapsed-time format as its date or time text; false for a
    // serial beyond them, which stays a number.
    template <typename Out>
    bool date_or_time_value(Out& out, const WrittenNumber& serial, NumberFormatKind kind, std::string_view text) {
        const bool date1904 = context_.date1904;
        if (serial.whole && kind == NumberFormatKind::date && (serial.integer > 0 || date1904)) {
            // Most dates are whole days: no time part to snap, however precisely it was written.
            const std::optional<DateTime> date = whole_serial_to_datetime(serial.integer, date1904);
            if (date) {
                out.datetime(*date);
            }
            return date.has_value();
        }
        const double number = serial.whole ? static_cast<double>(serial.integer) : serial.real;
        const double precision = serial.whole ? 0.0 : written_precision(text, number);
        // A serial below one day under a date format is a time of day, as under a clock format:
        // the 1900 system has no day 0 (the 1904 system starts with it).
        std::optional<std::string> time;
        if (kind == NumberFormatKind::elapsed) {
            time = serial_to_elapsed_text(number, precision);
        } else if (kind == NumberFormatKind::time_of_day || (number >= 0.0 && number < 1.0 && !date1904)) {
            time = serial_to_clock_text(number, precision);
        } else if (const auto date = serial_to_datetime(number, date1904, precision)) {
            out.datetime(*date);
            return true;
        }
        if (!time) {
            return false;
        }
        time_text_ = std::move(*time);
        out.text(time_text_);
        return true;
    }

    // The value with its _xHHHH_ escapes replaced.
    std::string_view unescaped_value() { return may_hold_escape(cell_->text) ? decoded_value() : cell_->text; }

    // Kept out of line: nearly no text holds an escape.
    [[gnu::noinline]] std::string_view decoded_value() {
        unescaped_.assign(cell_->text);
        decode_ooxml_escapes(unescaped_);
        return unescaped_;
    }

    template <typename Out>
    void text_value(Out& out, bool keep_markers) {
        const std::string_view text = unescaped_value();
        if (keep_markers || !is_missing_marker(text)) {
            out.text(text);
        }
    }

    // With `keep_markers`, the value as written: marker texts such as NA and the error #N/A
    // stay texts (a column may well be called NA, and such a cell was written all the same).
    template <typename Out>
    void value(Out& out, bool keep_markers) {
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
                    const auto pooled = static_cast<std::uint32_t>(index);
                    out.shared_text(pooled, context_.strings.pool->get(pooled));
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
                    out.boolean(true);
                } else if (flag == "0" || flag == "false") {
                    out.boolean(false);
                }
                return;
            }
            case CellType::date_text: {
                std::string_view text = cell_->text;
                if (!text.empty() && text.back() == 'Z') {
                    text.remove_suffix(1);
                }
                if (const auto date = parse_date_text(text)) {
                    out.datetime(*date);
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

    // The limits test would refuse the table anyway; say so before padding it out.
    static void refuse_beyond_row_limit(std::uint64_t data_row) {
        if (data_row > MAX_ROWS) {
            validate_dataframe_limits(Table(MAX_ROWS + 1), "file");
        }
    }

    // Every column is padded to the longest with missing cells: a row beyond the rows so far is
    // weighed, for every column there is, before it is built.
    void weigh_rows_up_to(std::uint64_t data_row) {
        const std::uint64_t width = std::max<std::uint64_t>(header_.size(), columns_.size());
        check_cells_for_bytes(width * (data_row + 1), cell_->bytes_read);
        data_rows_ = data_row + 1;
    }

    // The cells that take the general path: the header's, a new column's, a second cell at one
    // place, a missing value, a column beyond the limit.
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
        refuse_beyond_row_limit(data_row);
        if (cell.ref.is_missing()) {
            // A marker or #N/A was written: its row is content, padded with missing cells.
            if (data_row >= data_rows_) {
                weigh_rows_up_to(data_row);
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
            builder.append_pooled_text(texts_[cell_->column].add(cell.ref.as_text()));
        } else {
            builder.append(cell.ref);
        }
        data_rows_ = std::max<std::uint64_t>(data_rows_, data_row + 1);
        sample_pool(data_row);
    }

    // Once the first rows show what the texts cost, the pool is sized for the expected rows.
    void sample_pool(std::uint64_t data_row) {
        if (!pool_reserved_ && data_row >= POOL_SAMPLE_ROWS) {
            reserve_pool(data_row);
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
