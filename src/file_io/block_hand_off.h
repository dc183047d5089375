#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace loomtide {

/// Blocks passed from a producing thread to a reading one in order, through a fixed set of them,
/// so that memory stays bounded however much passes: the producer takes an empty block, fills it
/// and passes it on; the reader takes the filled ones in order and gives each back. The producer
/// ends with `finish`, with its failure if it failed, which the reader meets after the blocks
/// before it. `stop`, from the reader, makes a producer waiting for an empty block give up.
///
/// A thread that finds no block waits until half of them are there for it, so that the two wake
/// each other once per few blocks rather than once per block: waking a thread costs more than
/// the work on a small block.
///
/// Threads: every member function may be called from either thread; all the state is under one
/// mutex.
template <typename Block>
class BlockHandOff {
public:
    /// For `blocks` blocks, given with `give_back` before the threads start.
    explicit BlockHandOff(std::size_t blocks) : wake_after_(std::max<std::size_t>(blocks / 2, 1)) {}

    /// An empty block for the producer, once one is free; none once the reader stopped.
    std::optional<Block> take_free() {
        std::unique_lock lock(mutex_);
        if (free_.empty()) {
            changed_.wait(lock, [this] { return stopping_ || free_.size() >= wake_after_; });
        }
        if (stopping_) {
            return std::nullopt;
        }
        Block block = std::move(free_.front());
        free_.pop_front();
        return block;
    }

    void pass_on(Block block) {
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            filled_.push_back(std::move(block));
            wake = filled_.size() == wake_after_;
        }
        if (wake) {
            changed_.notify_all();
        }
    }

    /// Nothing more will be passed on; `failure` ended the producing, if it is set. The empty
    /// blocks are freed now, while the reader may still be building what it reads at its largest.
    void finish(std::exception_ptr failure) {
        std::deque<Block> unused;
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
            failure_ = std::move(failure);
            unused.swap(free_);
        }
        changed_.notify_all();
    }

    /// The next filled block, once there is one; none at the end, where the producer's failure
    /// is thrown (again at every later call).
    std::optional<Block> take_filled() {
        std::unique_lock lock(mutex_);
        if (filled_.empty()) {
            changed_.wait(lock, [this] { return finished_ || filled_.size() >= wake_after_; });
        }
        if (filled_.empty()) {
            if (failure_) {
                std::rethrow_exception(failure_);
            }
            return std::nullopt;
        }
        Block block = std::move(filled_.front());
        filled_.pop_front();
        return block;
    }

    /// A block the reader is done with; once the producer has finished, its memory is freed.
    void give_back(Block block) {
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            if (finished_) {
                return;  // the block is freed on the way out, after the lock
            }
            free_.push_back(std::move(block));
            wake = free_.size() == wake_after_;
        }
        if (wake) {
            changed_.notify_all();
        }
    }

    /// The reader is going away.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
    }

    bool stopped() {
        const std::lock_guard lock(mutex_);
        return stopping_;
    }

private:
    std::size_t wake_after_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> free_;
    std::deque<Block> filled_;
    bool finished_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

}  // namespace loomtide
