#include "file_io/xlsx_sheet_xml.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/cell_ops.h"
#include "file_io/xlsx_cell_refs.h"
#include "file_io/xlsx_markup.h"
#include "file_io/xlsx_number_text.h"
#include "file_io/xlsx_serials.h"
#include "file_io/xlsx_writer.h"

namespace loomtide {

using namespace std::string_view_literals;

namespace {

// A piece holds as many rows as this many bytes would at the most each row may take: a megabyte
// or so of markup in practice, so that the threads share a sheet evenly and memory stays small.
constexpr std::size_t PIECE_ROOM = 4 << 20;

char* put(char* out, std::string_view text) noexcept {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// A row's number, counted up from one row to the next instead of written out again. Its digits
// end at the end of the buffer, so a carry into a new digit has room before them.
class RowNumber {
public:
    explicit RowNumber(std::size_t value) noexcept {
        char digits[NUMBER_TEXT_MAX];
        const std::size_t length =
            static_cast<std::size_t>(write_integer_text(digits, static_cast<std::int64_t>(value)) - digits);
        first_ = ROOM - length;
        std::memcpy(digits_ + first_, digits, length);
    }

    std::string_view text() const noexcept { return {digits_ + first_, ROOM - first_}; }

    void advance() noexcept {
        std::size_t digit = ROOM;
        while (digit != first_ && digits_[digit - 1] == '9') {
            digits_[--digit] = '0';
        }
        if (digit == first_) {
            digits_[--first_] = '1';
        } else {
            ++digits_[digit - 1];
        }
    }

private:
    static constexpr std::size_t ROOM = 2 * NUMBER_TEXT_MAX;  // more digits than a row number grows to
    char digits_[ROOM];
    std::size_t first_ = ROOM;
};

}  // namespace

SheetXml::SheetXml(const Table& table, const SheetLayout& layout, const WorkbookStyles& styles,
                   const SharedStrings& strings, const PoolPositions& positions, bool first_sheet, bool with_drawing)
    : table_(table), strings_(strings) {
    const std::size_t columns = table.column_count();
    constexpr std::size_t LONGEST_FIXED = " t=\"b\"><v>1</v></c>"sv.size();
    row_bound_ = "<row r=\"\"></row>"sv.size() + NUMBER_TEXT_MAX;
    views_.reserve(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        const Column* column = table.column(c).get();
        const auto found = positions.find(column->pool().get());
        ColumnView view{column,
                        column->kinds().data(),
                        column->payload().data(),
                        found == positions.end() ? nullptr : &found->second,
                        column_letters(c),
                        " s=\"" + std::to_string(styles.of(layout.dates[c])) + "\"><v>"};
        // "<c", the place of a cell after a gap, then the longest of the value forms.
        row_bound_ += "<c r=\"\""sv.size() + view.letters.size() + NUMBER_TEXT_MAX +
                      std::max(view.date_open.size() + NUMBER_TEXT_MAX + "</v></c>"sv.size(), LONGEST_FIXED) +
                      NUMBER_TEXT_MAX;
        views_.push_back(std::move(view));
    }
    rows_per_piece_ = std::max<std::size_t>(1, PIECE_ROOM / row_bound_);
    piece_count_ = std::max<std::size_t>(1, (table.row_count() + rows_per_piece_ - 1) / rows_per_piece_);

    opening_ = root_opening("worksheet");
    opening_ += "><dimension ref=\"A1";
    if (columns > 0) {
        opening_ += ':';
        opening_ += views_.back().letters;
        opening_ += std::to_string(table.row_count() + 1);
    }
    opening_ += "\"/>";
    append_layout_before_cells(opening_, layout, first_sheet);
    opening_ += "<sheetData>";
    if (columns > 0) {
        const std::string header_open = "<c t=\"s\" s=\"" + std::to_string(styles.header()) + "\"><v>";
        opening_ += "<row r=\"1\">";
        for (const auto& name : table.names()) {
            opening_ += header_open;
            opening_ += std::to_string(strings.find(name));
            opening_ += "</v></c>";
        }
        opening_ += "</row>";
    }

    closing_ = "</sheetData>";
    append_layout_after_cells(closing_, table);
    if (with_drawing) {
        closing_ += "<drawing r:id=\"rId1\"/>";
    }
    closing_ += "</worksheet>";
}

std::string_view SheetXml::piece(std::size_t index, std::string& room) const {
    const std::size_t first = index * rows_per_piece_;
    const std::size_t end = std::min(table_.row_count(), first + rows_per_piece_);
    const bool opens = index == 0;
    const bool closes = index + 1 == piece_count_;
    // The room grows as the rows need it, so its memory is what the rows take, not what they
    // might take at the most.
    std::size_t used = 0;
    const auto room_for = [&](std::size_t bytes) {
        if (room.size() - used < bytes) {
            room.resize(std::max(room.size() + room.size() / 2, used + bytes));
        }
        return room.data() + used;
    };
    if (opens) {
        used = static_cast<std::size_t>(put(room_for(opening_.size()), opening_) - room.data());
    }
    RowNumber number(first + 2);  // below the header, counted from one
    for (std::size_t row = first; row < end; ++row) {
        used = static_cast<std::size_t>(write_row(room_for(row_bound_), row, number.text()) - room.data());
        number.advance();
    }
    if (closes) {
        used = static_cast<std::size_t>(put(room_for(closing_.size()), closing_) - room.data());
    }
    return {room.data(), used};
}

char* SheetXml::write_shared(char* out, std::string_view text) const {
    out = put(out, " t=\"s\"><v>"sv);
    out = write_integer_text(out, strings_.find(text));
    return put(out, "</v></c>"sv);
}

char* SheetXml::write_row(char* out, std::size_t row, std::string_view row_number) const {
    out = put(out, "<row r=\""sv);
    out = put(out, row_number);
    out = put(out, "\">"sv);
    // A cell after an empty one names its place; the others follow on from the previous cell.
    bool after_gap = false;
    for (const ColumnView& view : views_) {
        const CellKind kind = view.kinds[row];
        if (kind == CellKind::missing) {
            after_gap = true;
            continue;
        }
        out = put(out, "<c"sv);
        if (after_gap) {
            out = put(out, " r=\""sv);
            out = put(out, view.letters);
            out = put(out, row_number);
            *out++ = '"';
            after_gap = false;
        }
        const std::uint64_t payload = view.payload[row];
        switch (kind) {
            case CellKind::integer:
                out = put(out, "><v>"sv);
                out = write_integer_text(out, static_cast<std::int64_t>(payload));
                out = put(out, "</v></c>"sv);
                break;
            case CellKind::real: {
                const double value = std::bit_cast<double>(payload);
                if (std::isfinite(value)) {
                    out = put(out, "><v>"sv);
                    out = write_real_text(out, value);
                    out = put(out, "</v></c>"sv);
                } else {
                    out = write_shared(out, text_form(CellRef::real(value)));
                }
                break;
            }
            case CellKind::boolean:
                out = put(out, payload ? " t=\"b\"><v>1</v></c>"sv : " t=\"b\"><v>0</v></c>"sv);
                break;
            case CellKind::text:
                out = put(out, " t=\"s\"><v>"sv);
                out = write_integer_text(out, (*view.positions)[static_cast<std::uint32_t>(payload)]);
                out = put(out, "</v></c>"sv);
                break;
            case CellKind::datetime: {
                const DateTime value{static_cast<std::int64_t>(payload)};
                if (const auto serial = datetime_to_serial(value)) {
                    out = put(out, view.date_open);
                    out = write_real_text(out, *serial);
                    out = put(out, "</v></c>"sv);
                } else {
                    out = write_shared(out, format_datetime(value));
                }
                break;
            }
            case CellKind::missing:
                break;
        }
    }
    return put(out, "</row>"sv);
}

}  // namespace loomtide
