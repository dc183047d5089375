#include "file_io/xlsx_cell_pipeline.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "file_io/xlsx_sheet_scanner.h"

namespace loomtide {

namespace {

// A batch is a run of records, each a kind byte and what that kind holds.
enum class Record : char { cell, near_cell, expected_rows, bytes_read };

// A cell record's fixed part; its text follows it.
struct CellHeader {
    std::uint64_t row;
    std::uint64_t column;
    std::uint64_t style;
    std::uint32_t size;
    CellType type;
};

// The fixed part of most cells' records, a quarter of the size: in the row of the cell before or
// the next one, with a column, format and text size below 65536.
struct NearCellHeader {
    std::uint16_t column;
    std::uint16_t style;
    std::uint16_t size;
    CellType type;
    std::uint8_t row_step;  // 1 in the row after the cell before, else 0
};

constexpr std::uint64_t NEAR_MOST = UINT16_MAX;

// Most values are a few bytes long: they are copied here in two overlapping pieces of a fixed
// size, without the call a library copy costs.
inline void copy_text(char* out, const char* in, std::size_t size) noexcept {
    if (size > 32) {
        std::memcpy(out, in, size);
    } else if (size >= 16) {
        std::memcpy(out, in, 16);
        std::memcpy(out + size - 16, in + size - 16, 16);
    } else if (size >= 8) {
        std::memcpy(out, in, 8);
        std::memcpy(out + size - 8, in + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + size - 4, in + size - 4, 4);
    } else if (size > 0) {
        out[0] = in[0];
        out[size / 2] = in[size / 2];
        out[size - 1] = in[size - 1];
    }
}

constexpr std::size_t REST_PIECE_BYTES = 64 * 1024;

}  // namespace

// Writes the placed cells into the batch the scanning thread fills, passing it on when full.
class SheetCellPipeline::Writer final : public PlacedCellSink {
public:
    Writer(SheetCellPipeline& pipeline, const CountedSource& counted) : pipeline_(pipeline), counted_(counted) {}

    void expected_rows(std::uint64_t rows) override {
        note_bytes_read();
        put(Record::expected_rows, &rows, sizeof rows);
    }

    // Less to write here and to read on the other thread: records are as short as they can be.
    void cell(const PlacedCell& cell) override {
        note_bytes_read();
        const std::uint64_t row_step = cell.row - last_row_;  // a row before the last wraps round, far
        last_row_ = cell.row;
        if (row_step <= 1 && (cell.column | cell.style | cell.text.size()) <= NEAR_MOST) {
            // Written field by field where the record lies, not built aside and copied: the copy
            // would read back the narrow stores just made, which stalls.
            char* const out = room(1 + sizeof(NearCellHeader) + cell.text.size());
            *out = static_cast<char>(Record::near_cell);
            char* const header = out + 1;
            store(header + offsetof(NearCellHeader, column), static_cast<std::uint16_t>(cell.column));
            store(header + offsetof(NearCellHeader, style), static_cast<std::uint16_t>(cell.style));
            store(header + offsetof(NearCellHeader, size), static_cast<std::uint16_t>(cell.text.size()));
            store(header + offsetof(NearCellHeader, type), cell.type);
            store(header + offsetof(NearCellHeader, row_step), static_cast<std::uint8_t>(row_step));
            copy_text(header + sizeof(NearCellHeader), cell.text.data(), cell.text.size());
        } else {
            // Values are bounded by the scanner's limits, far below 4 GB.
            assert(cell.text.size() <= UINT32_MAX);
            const CellHeader header{cell.row, cell.column, cell.style, static_cast<std::uint32_t>(cell.text.size()),
                                    cell.type};
            put_cell(Record::cell, header, cell.text);
        }
    }

private:
    // The builder weighs cells against the bytes read when each was reported: every change is
    // passed on, once per chunk the scanner reads.
    void note_bytes_read() {
        if (counted_.delivered() != bytes_read_) {
            bytes_read_ = counted_.delivered();
            put(Record::bytes_read, &bytes_read_, sizeof bytes_read_);
        }
    }

    template <typename Field>
    static void store(char* at, Field field) noexcept {
        std::memcpy(at, &field, sizeof field);
    }

    template <typename Header>
    void put_cell(Record kind, const Header& header, std::string_view text) {
        char* const out = room(1 + sizeof header + text.size());
        *out = static_cast<char>(kind);
        std::memcpy(out + 1, &header, sizeof header);
        copy_text(out + 1 + sizeof header, text.data(), text.size());
    }

    void put(Record kind, const void* payload, std::size_t size) {
        char* const out = room(1 + size);
        *out = static_cast<char>(kind);
        std::memcpy(out + 1, payload, size);
    }

    char* room(std::size_t size) {
        Batch* batch = &pipeline_.writing_;
        if (batch->capacity - batch->size < size) {
            pipeline_.take_free_batch(size);
            batch = &pipeline_.writing_;
        }
        char* const out = batch->bytes.get() + batch->size;
        batch->size += size;
        return out;
    }

    SheetCellPipeline& pipeline_;
    const CountedSource& counted_;
    std::uint64_t bytes_read_ = 0;
    std::uint64_t last_row_ = 0;  // of the cell written last
};

SheetCellPipeline::SheetCellPipeline(ByteSource& source, bool read_to_end, std::size_t batch_bytes,
                                     std::size_t batch_count)
    : source_(source),
      read_to_end_(read_to_end),
      batch_bytes_(std::max<std::size_t>(batch_bytes, 64)),
      batches_(std::max<std::size_t>(batch_count, 2)),
      rest_read_(rest_.get_future()) {
    // One batch filling, one being read and some waiting between them.
    for (std::size_t i = 0; i < std::max<std::size_t>(batch_count, 2); ++i) {
        batches_.give_back(new_batch(batch_bytes_));
    }
    worker_ = std::thread([this] { scan(); });
}

SheetCellPipeline::~SheetCellPipeline() {
    batches_.stop();
    worker_.join();
}

SheetCellPipeline::Batch SheetCellPipeline::new_batch(std::size_t capacity) const {
    return Batch{std::make_unique_for_overwrite<char[]>(capacity), capacity, 0};
}

void SheetCellPipeline::take_free_batch(std::size_t room) {
    if (writing_.size > 0) {
        batches_.pass_on(std::move(writing_));
    }
    std::optional<Batch> batch = batches_.take_free();
    if (!batch) {
        throw Stopped{};
    }
    writing_ = std::move(*batch);
    writing_.size = 0;
    if (writing_.capacity < room) {
        // One long value: a batch of its own size, given back at the usual size once read.
        writing_ = new_batch(room);
    }
}

void SheetCellPipeline::scan() noexcept {
    std::exception_ptr failure;
    try {
        CountedSource counted(source_);
        Writer writer(*this, counted);
        CellPlacer placer(writer);
        SheetScanner(counted, placer).run();
    } catch (const Stopped&) {
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (writing_.size > 0) {
        batches_.pass_on(std::move(writing_));
    }
    batches_.finish(failure);
    try {
        if (!failure && read_to_end_) {
            read_rest();
        }
        rest_.set_value();
    } catch (...) {
        rest_.set_exception(std::current_exception());
    }
}

void SheetCellPipeline::read_rest() {
    const auto piece = std::make_unique_for_overwrite<char[]>(REST_PIECE_BYTES);
    while (source_.read(piece.get(), REST_PIECE_BYTES) > 0 && !batches_.stopped()) {
    }
}

void SheetCellPipeline::replay(PlacedCellSink& sink) {
    // One cell, changed record by record where the record says: its row and the bytes read
    // carry over from the cell before, as the records are written.
    PlacedCell cell;
    while (std::optional<Batch> batch = batches_.take_filled()) {
        const char* p = batch->bytes.get();
        const char* const end = p + batch->size;
        // The rest of a cell record, either header's, after its row: the text at `text` follows
        // the header. Returns past the text.
        const auto take_cell = [&sink, &cell](const auto& header, const char* text) {
            cell.column = header.column;
            cell.style = header.style;
            cell.type = header.type;
            cell.text = std::string_view(text, header.size);
            sink.cell(cell);
            return text + header.size;
        };
        while (p < end) {
            const auto kind = static_cast<Record>(*p++);
            if (kind == Record::near_cell) {
                NearCellHeader header;
                std::memcpy(&header, p, sizeof header);
                p += sizeof header;
                cell.row += header.row_step;
                p = take_cell(header, p);
            } else if (kind == Record::cell) {
                CellHeader header;
                std::memcpy(&header, p, sizeof header);
                p += sizeof header;
                cell.row = header.row;
                p = take_cell(header, p);
            } else if (kind == Record::expected_rows) {
                std::uint64_t rows;
                std::memcpy(&rows, p, sizeof rows);
                p += sizeof rows;
                sink.expected_rows(rows);
            } else {
                std::memcpy(&cell.bytes_read, p, sizeof cell.bytes_read);
                p += sizeof cell.bytes_read;
            }
        }
        // The memory of one long value goes back.
        batches_.give_back(batch->capacity > batch_bytes_ ? new_batch(batch_bytes_) : std::move(*batch));
    }
}

void SheetCellPipeline::finish() {
    rest_read_.get();
}

}  // namespace loomtide
