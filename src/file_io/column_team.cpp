#include "file_io/column_team.h"

#include <system_error>
#include <utility>

namespace loomtide {

ColumnTeam::ColumnTeam() {
    if (std::thread::hardware_concurrency() < 2) {
        return;
    }
    try {
        helper_ = std::thread([this] { help(); });
    } catch (const std::system_error&) {
        // No thread to be had: the work runs on this thread alone, only slower.
    }
}

ColumnTeam::~ColumnTeam() {
    if (!helper_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    helper_.join();
}

void ColumnTeam::take_columns() noexcept {
    while (true) {
        std::size_t column = 0;
        const std::function<void(std::size_t)>* work = nullptr;
        {
            const std::lock_guard lock(mutex_);
            if (next_ >= count_ || failure_) {
                return;
            }
            column = next_++;
            work = work_;
        }
        try {
            (*work)(column);
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
        }
    }
}

void ColumnTeam::help() noexcept {
    std::size_t rounds_seen = 0;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || round_ != rounds_seen; });
            if (stopping_) {
                return;
            }
            rounds_seen = round_;
            helper_busy_ = true;
        }
        take_columns();
        {
            const std::lock_guard lock(mutex_);
            helper_busy_ = false;
        }
        changed_.notify_all();
    }
}

void ColumnTeam::for_each(std::size_t count, const std::function<void(std::size_t)>& work) {
    begin(count, work);
    finish();
}

void ColumnTeam::begin(std::size_t count, const std::function<void(std::size_t)>& work) {
    {
        const std::lock_guard lock(mutex_);
        work_ = &work;
        count_ = count;
        next_ = 0;
        failure_ = nullptr;
        ++round_;
    }
    if (helper_.joinable()) {
        changed_.notify_all();
    }
}

void ColumnTeam::finish() {
    take_columns();
    std::unique_lock lock(mutex_);
    // This thread stops taking columns when none is left or one failed; then the helper ends
    // the column it is on. Nothing of this round is left for a helper that wakes only later.
    changed_.wait(lock, [&] { return !helper_busy_; });
    work_ = nullptr;
    count_ = 0;
    next_ = 0;
    if (failure_) {
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

}  // namespace loomtide
