#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "file_io/block_hand_off.h"
#include "file_io/byte_source.h"
#include "file_io/zip_entry_stream.h"

namespace loomtide {

/// One archive entry inflated ahead on a second thread, so that inflating and parsing overlap:
/// a few fixed buffers pass between the threads, so memory stays bounded however large the
/// entry. A failure while inflating reaches the reader as the same exception, in order after
/// the bytes before it. The thread is stopped and joined when the reader is destroyed, also
/// when reading stopped early or threw.
///
/// Threads: construction, `read` and destruction belong to the reader, one thread at a time
/// (a reader may hand the prefetcher to a thread it starts and take it back by joining it). The
/// inflating thread alone touches `entry_` between construction and destruction, and the two
/// meet only in `blocks_`; `current_` and `taken_` are the reader's. libzip needs every use of one archive serialized,
/// so while a prefetcher lives the reader must not use its archive (nor start a second prefetcher on it).
class EntryPrefetcher : public ByteSource {
public:
    // Two buffers by default: inflating runs well ahead of the scanning, so one filling while the
    // other is read keeps the reader fed, and more would only add to the peak memory.
    EntryPrefetcher(const ZipArchive& archive, std::uint64_t index, std::size_t buffer_bytes = 1 << 20,
                    std::size_t buffer_count = 2);
    ~EntryPrefetcher() override;
    EntryPrefetcher(const EntryPrefetcher&) = delete;
    EntryPrefetcher& operator=(const EntryPrefetcher&) = delete;

    std::size_t read(char* out, std::size_t capacity) override;
    /// Lends the bytes of the buffer being read: in place where the kept bytes end where they
    /// begin, or, at the start of a buffer, after the kept bytes moved into the room before it
    /// when they fit there.
    std::optional<LentBytes> lend(const char* kept, std::size_t kept_size, std::size_t capacity) override;
    /// Drops what the reader left unread, waiting for the entry's end: a damaged stream, a wrong
    /// size or CRC-32 anywhere in the entry throws here, as it would have in `read`.
    void read_to_end();

private:
    // Room before each buffer's bytes for the few a reader keeps of the buffer before (the
    // start of a tag cut by the buffer's end), so it can go on reading where they lie.
    static constexpr std::size_t KEPT_ROOM = 4096;
    struct Block {
        std::unique_ptr<char[]> bytes;  // KEPT_ROOM, then the entry's bytes
        std::size_t size = 0;
        char* data() const noexcept { return bytes.get() + KEPT_ROOM; }
    };
    bool next_block();
    void inflate() noexcept;

    ZipEntryStream entry_;
    std::size_t buffer_bytes_;
    BlockHandOff<Block> blocks_;
    Block current_;  // the block the reader is taking bytes from
    std::size_t taken_ = 0;
    std::thread worker_;
};

}  // namespace loomtide
