/*
 * A worker thread inflates the entry into a fixed set of buffers that `blocks_` passes between a
 * free queue and a filled queue. The reader takes filled buffers one at a time, copying from them
 * (`read`) or viewing them in place (`lend`), and gives each back once done so the worker can
 * refill it. Each buffer is allocated with KEPT_ROOM bytes beyond its block, and `lend` moves up
 * to that many kept bytes just before a new block's data. The destructor must stop the queues
 * before joining the worker.
 */
#include "file_io/entry_prefetcher.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace loomtide {

EntryPrefetcher::EntryPrefetcher(const ZipArchive& archive, std::uint64_t index, std::size_t buffer_bytes,
                                 std::size_t buffer_count)
    : entry_(archive, index),
      buffer_bytes_(std::max<std::size_t>(buffer_bytes, 1)),
      blocks_(std::max<std::size_t>(buffer_count, 2)) {
    // At least two buffers, so the worker can fill one while the reader holds another.
    for (std::size_t i = 0; i < std::max<std::size_t>(buffer_count, 2); ++i) {
        blocks_.give_back(Block{std::make_unique<char[]>(KEPT_ROOM + buffer_bytes_), 0});
    }
    worker_ = std::thread([this] { inflate(); });
}

EntryPrefetcher::~EntryPrefetcher() {
    // Stopping first lets a worker waiting in take_free get nothing back and leave its loop, so
    // the join can finish.
    blocks_.stop();
    worker_.join();
}

void EntryPrefetcher::inflate() noexcept {
    while (true) {
        std::optional<Block> block = blocks_.take_free();
        if (!block) {
            return;
        }
        std::exception_ptr failure;
        block->size = 0;
        try {
            // Fill the block, so the reader wakes once per block rather than once per piece.
            while (block->size < buffer_bytes_) {
                const std::size_t got = entry_.read(block->data() + block->size, buffer_bytes_ - block->size);
                if (got == 0) {
                    break;
                }
                block->size += got;
            }
        } catch (...) {
            // The failure goes to the reader through finish, since this thread's function is
            // noexcept.
            failure = std::current_exception();
        }
        // A block filled exactly to buffer_bytes_ is not taken as last. The next round then reads
        // 0 bytes, passes nothing on and finishes there.
        const bool last = failure || block->size < buffer_bytes_;
        if (block->size > 0) {
            blocks_.pass_on(std::move(*block));
        }
        if (last) {
            blocks_.finish(failure);
            return;
        }
    }
}

std::size_t EntryPrefetcher::read(char* out, std::size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    if (!current_.bytes || taken_ == current_.size) {
        if (current_.bytes) {
            blocks_.give_back(std::move(current_));
            current_ = Block{};
        }
        if (!next_block()) {
            return 0;
        }
    }
    const std::size_t count = std::min(capacity, current_.size - taken_);
    std::memcpy(out, current_.data() + taken_, count);
    taken_ += count;
    return count;
}

std::optional<LentBytes> EntryPrefetcher::lend(const char* kept, std::size_t kept_size, std::size_t capacity) {
    if (capacity == 0) {
        return LentBytes{kept, 0};
    }
    if (current_.bytes && taken_ < current_.size) {
        // With unread bytes left, the kept bytes must end exactly where they start, so the lent
        // bytes follow them without a gap.
        if (kept + kept_size != current_.data() + taken_) {
            return std::nullopt;
        }
    } else {
        // The kept bytes must fit in the room before the next block's data.
        if (kept_size > KEPT_ROOM) {
            return std::nullopt;
        }
        // The buffer that holds the kept bytes is given back only once they have moved.
        Block done = std::move(current_);
        current_ = Block{};
        if (!next_block()) {
            // At the end of the entry, the old buffer is kept so the kept pointer stays valid.
            current_ = std::move(done);  // the reader still views the kept bytes there
            return LentBytes{kept, 0};
        }
        // For example, with 10 kept bytes they land at data() - 10, directly in front of the new
        // block's first byte.
        char* const placed = current_.data() - kept_size;
        if (kept_size > 0) {
            std::memmove(placed, kept, kept_size);
        }
        kept = placed;
        if (done.bytes) {
            blocks_.give_back(std::move(done));
        }
    }
    const std::size_t count = std::min(capacity, current_.size - taken_);
    taken_ += count;
    return LentBytes{kept, count};
}

// Takes the next filled buffer as the one being read; false at the end of the entry.
bool EntryPrefetcher::next_block() {
    std::optional<Block> next = blocks_.take_filled();
    if (!next) {
        return false;
    }
    current_ = std::move(*next);
    taken_ = 0;
    return true;
}

// Gives back every buffer still waiting, so the worker can inflate the rest of the entry. The loop
// ends when take_filled returns nothing.
void EntryPrefetcher::read_to_end() {
    if (current_.bytes) {
        blocks_.give_back(std::move(current_));
        current_ = Block{};
    }
    while (std::optional<Block> next = blocks_.take_filled()) {
        blocks_.give_back(std::move(*next));
    }
}

}  // namespace loomtide
