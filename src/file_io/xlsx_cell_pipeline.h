#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>

#include "file_io/block_hand_off.h"
#include "file_io/byte_source.h"
#include "file_io/xlsx_placed_cells.h"

namespace loomtide {

/// A worksheet's cells read on a second thread, so that inflating and scanning the part overlap
/// with building the table: the scanning thread writes placed cells into a few fixed batches of
/// compact records, the reader takes them in order, so memory stays bounded however large the
/// sheet. A failure while scanning reaches the reader as the same exception, after the cells
/// before it. The thread is stopped and joined when the pipeline is destroyed, also when the
/// reader stopped early or threw.
///
/// Threads: construction, `replay`, `finish` and destruction belong to the reader's thread. The
/// scanning thread alone touches `source_` and `writing_` between construction and destruction;
/// the two meet only in `batches_` and in `rest_`, the outcome of reading the bytes after the
/// cells.
/// A source reading a ZIP archive (ZipEntryStream) keeps the reader off that archive while the
/// pipeline lives.
class SheetCellPipeline {
public:
    /// Starts scanning `source`; with `read_to_end`, the bytes after the cells are read to the
    /// source's end while the reader builds, so that a damaged stream or a wrong check there
    /// still fails (in `finish`).
    SheetCellPipeline(ByteSource& source, bool read_to_end, std::size_t batch_bytes = 256 * 1024,
                      std::size_t batch_count = 4);
    ~SheetCellPipeline();
    SheetCellPipeline(const SheetCellPipeline&) = delete;
    SheetCellPipeline& operator=(const SheetCellPipeline&) = delete;

    /// Hands every cell to `sink` in the order the sheet holds them, then rethrows the failure
    /// that ended the scanning, if any.
    void replay(PlacedCellSink& sink);
    /// Waits for the bytes after the cells to be read, and rethrows their failure, if any.
    void finish();

private:
    struct Batch {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t size = 0;
    };
    class Writer;
    friend class Writer;
    struct Stopped {};  // unwinds the scanning thread when the reader has gone

    void scan() noexcept;
    void read_rest();
    void take_free_batch(std::size_t room);
    Batch new_batch(std::size_t capacity) const;

    ByteSource& source_;
    bool read_to_end_;
    std::size_t batch_bytes_;
    BlockHandOff<Batch> batches_;
    std::promise<void> rest_;
    std::future<void> rest_read_;
    Batch writing_;  // the batch the scanning thread fills
    std::thread worker_;
};

}  // namespace loomtide
