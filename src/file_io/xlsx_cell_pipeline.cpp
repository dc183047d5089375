#include "file_io/xlsx_cell_pipeline.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "file_io/xlsx_sheet_scanner.h"

namespace loomtide {

namespace {

// A batch is a run of records, each a kind byte and what that kind holds.
enum class Record : char { cell, expected_rows, bytes_read };

// A cell record's fixed part; its text follows it.
struct CellHeader {
    std::uint64_t row;
    std::uint64_t column;
    std::uint64_t style;
    std::uint32_t size;
    CellType type;
};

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

    void cell(const PlacedCell& cell) override {
        note_bytes_read();
        // Values are bounded by the scanner's limits, far below 4 GB.
        assert(cell.text.size() <= UINT32_MAX);
        const CellHeader header{cell.row, cell.column, cell.style, static_cast<std::uint32_t>(cell.text.size()),
                                cell.type};
        char* const out = room(1 + sizeof header + cell.text.size());
        *out = static_cast<char>(Record::cell);
        std::memcpy(out + 1, &header, sizeof header);
        if (!cell.text.empty()) {
            std::memcpy(out + 1 + sizeof header, cell.text.data(), cell.text.size());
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
};

SheetCellPipeline::SheetCellPipeline(ByteSource& source, bool read_to_end, std::size_t batch_bytes,
                                     std::size_t batch_count)
    : source_(source), read_to_end_(read_to_end), batch_bytes_(std::max<std::size_t>(batch_bytes, 64)) {
    // One batch filling, one being read and some waiting between them.
    for (std::size_t i = 0; i < std::max<std::size_t>(batch_count, 2); ++i) {
        free_.push_back(new_batch(batch_bytes_));
    }
    worker_ = std::thread([this] { scan(); });
}

SheetCellPipeline::~SheetCellPipeline() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

SheetCellPipeline::Batch SheetCellPipeline::new_batch(std::size_t capacity) const {
    return Batch{std::make_unique_for_overwrite<char[]>(capacity), capacity, 0};
}

void SheetCellPipeline::take_free_batch(std::size_t room) {
    {
        std::unique_lock lock(mutex_);
        if (writing_.size > 0) {
            filled_.push_back(std::move(writing_));
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
        if (stopping_) {
            throw Stopped{};
        }
        writing_ = std::move(free_.front());
        free_.pop_front();
    }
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
    {
        const std::lock_guard lock(mutex_);
        if (writing_.size > 0) {
            filled_.push_back(std::move(writing_));
        }
        scanned_ = true;
        scan_failure_ = failure;
    }
    changed_.notify_all();
    std::exception_ptr rest_failure;
    if (!failure && read_to_end_) {
        try {
            read_rest();
        } catch (...) {
            rest_failure = std::current_exception();
        }
    }
    {
        const std::lock_guard lock(mutex_);
        rest_read_ = true;
        rest_failure_ = rest_failure;
    }
    changed_.notify_all();
}

void SheetCellPipeline::read_rest() {
    const auto piece = std::make_unique_for_overwrite<char[]>(REST_PIECE_BYTES);
    while (source_.read(piece.get(), REST_PIECE_BYTES) > 0) {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
    }
}

void SheetCellPipeline::replay(PlacedCellSink& sink) {
    Batch batch;
    std::uint64_t bytes_read = 0;
    while (true) {
        if (batch.bytes && batch.capacity > batch_bytes_) {
            batch = new_batch(batch_bytes_);  // the memory of one long value goes back
        }
        {
            std::unique_lock lock(mutex_);
            if (batch.bytes) {
                free_.push_back(std::move(batch));
                batch = Batch{};
                changed_.notify_all();
            }
            changed_.wait(lock, [this] { return scanned_ || !filled_.empty(); });
            if (filled_.empty()) {
                if (scan_failure_) {
                    std::rethrow_exception(scan_failure_);
                }
                return;
            }
            batch = std::move(filled_.front());
            filled_.pop_front();
        }
        const char* p = batch.bytes.get();
        const char* const end = p + batch.size;
        while (p < end) {
            const auto kind = static_cast<Record>(*p++);
            if (kind == Record::cell) {
                CellHeader header;
                std::memcpy(&header, p, sizeof header);
                p += sizeof header;
                const PlacedCell cell{
                    header.row, header.column, header.style, header.type, std::string_view(p, header.size), bytes_read};
                p += header.size;
                sink.cell(cell);
            } else if (kind == Record::expected_rows) {
                std::uint64_t rows;
                std::memcpy(&rows, p, sizeof rows);
                p += sizeof rows;
                sink.expected_rows(rows);
            } else {
                std::memcpy(&bytes_read, p, sizeof bytes_read);
                p += sizeof bytes_read;
            }
        }
    }
}

void SheetCellPipeline::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return rest_read_; });
    if (rest_failure_) {
        std::rethrow_exception(rest_failure_);
    }
}

}  // namespace loomtide
