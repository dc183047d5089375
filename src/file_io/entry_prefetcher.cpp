#include "file_io/entry_prefetcher.h"

#include <algorithm>
#include <cstring>

namespace loomtide {

EntryPrefetcher::EntryPrefetcher(const ZipArchive& archive, std::uint64_t index, std::size_t buffer_bytes,
                                 std::size_t buffer_count)
    : entry_(archive, index), buffer_bytes_(std::max<std::size_t>(buffer_bytes, 1)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(buffer_count, 2); ++i) {
        free_.push_back(Block{std::make_unique<char[]>(buffer_bytes_), 0});
    }
    worker_ = std::thread([this] { inflate(); });
}

EntryPrefetcher::~EntryPrefetcher() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void EntryPrefetcher::inflate() noexcept {
    while (true) {
        Block block;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
            if (stopping_) {
                return;
            }
            block = std::move(free_.front());
            free_.pop_front();
        }
        std::exception_ptr failure;
        block.size = 0;
        try {
            // Fill the block, so the reader wakes once per block rather than once per piece.
            while (block.size < buffer_bytes_) {
                const std::size_t got = entry_.read(block.bytes.get() + block.size, buffer_bytes_ - block.size);
                if (got == 0) {
                    break;
                }
                block.size += got;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        const bool last = failure || block.size < buffer_bytes_;
        {
            const std::lock_guard lock(mutex_);
            if (block.size > 0) {
                filled_.push_back(std::move(block));
            }
            failure_ = failure;
            finished_ = last;
        }
        changed_.notify_all();
        if (last) {
            return;
        }
    }
}

std::size_t EntryPrefetcher::read(char* out, std::size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    if (!current_.bytes || taken_ == current_.size) {
        std::unique_lock lock(mutex_);
        if (current_.bytes) {
            free_.push_back(std::move(current_));
            current_ = Block{};
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return finished_ || !filled_.empty(); });
        if (filled_.empty()) {
            if (failure_) {
                std::rethrow_exception(failure_);
            }
            return 0;
        }
        current_ = std::move(filled_.front());
        filled_.pop_front();
        taken_ = 0;
    }
    const std::size_t count = std::min(capacity, current_.size - taken_);
    std::memcpy(out, current_.bytes.get() + taken_, count);
    taken_ += count;
    return count;
}

void EntryPrefetcher::read_to_end() {
    std::unique_lock lock(mutex_);
    if (current_.bytes) {
        free_.push_back(std::move(current_));
        current_ = Block{};
    }
    while (true) {
        while (!filled_.empty()) {
            free_.push_back(std::move(filled_.front()));
            filled_.pop_front();
        }
        changed_.notify_all();
        if (finished_) {
            break;
        }
        changed_.wait(lock, [this] { return finished_ || !filled_.empty(); });
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

}  // namespace loomtide
