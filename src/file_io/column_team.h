#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace loomtide {

/// Shares independent per-column work between this thread and one helper thread, for the
/// machines (nearly all) with a second core: both take the next column not yet taken until
/// none is left, so a few costly text columns do not leave one thread idle. Without a second
/// core, or when no thread can be started, the work runs here alone.
///
/// Threads: construction, `for_each`, `begin`, `finish` and destruction belong to one thread,
/// the owner's, and a round is not reentrant. During a round, `work` runs on both threads at
/// once, each call with a column of its own: it may touch only what belongs to that column
/// (typers keep to their own cache line) and anything both threads only read; between `begin`
/// and `finish` the owner must leave alone all that `work` touches. The round's state (`work_`,
/// `count_`, `next_`, `round_`, `helper_busy_`, `failure_`, `stopping_`) is shared under
/// `mutex_`; everything a call wrote is visible to the owner when `for_each` or `finish` returns.
class ColumnTeam {
public:
    ColumnTeam();
    ~ColumnTeam();
    ColumnTeam(const ColumnTeam&) = delete;
    ColumnTeam& operator=(const ColumnTeam&) = delete;

    /// Runs work(column) once for every column in [0, count) and returns when all are done.
    /// The first exception any call throws is rethrown here, after every call has ended.
    void for_each(std::size_t count, const std::function<void(std::size_t)>& work);

    /// The same in two halves, so this thread can do something else while the helper starts on
    /// the columns: `begin` hands the round to the helper and returns at once; `finish` takes
    /// this thread's share of the columns left, waits for the helper and rethrows the first
    /// failure. `work` must outlive the round, and every `begin` must be followed by `finish`.
    void begin(std::size_t count, const std::function<void(std::size_t)>& work);
    void finish();

private:
    void help() noexcept;
    void take_columns() noexcept;

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void(std::size_t)>* work_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;      // the next column to take
    std::size_t round_ = 0;     // how many times for_each has started work
    bool helper_busy_ = false;  // the helper is working on this round
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread helper_;
};

}  // namespace loomtide
