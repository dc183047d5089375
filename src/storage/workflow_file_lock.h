#pragma once

#include <chrono>
#include <filesystem>

// Every process that changes an automation file does so under one exclusive lock: an flock on
// "<file>.lock" beside it, held from reading the file to writing it back, so that no change is
// made to a list another process is about to replace.
namespace loomtide {

/// How long a change waits for another process's change before giving up.
inline constexpr std::chrono::milliseconds WORKFLOW_LOCK_WAIT{5000};

class WorkflowFileLock {
public:
    /// Takes the lock of `file`, waiting at most `wait`; then raises WorkflowError "Loomtide's
    /// automations are busy in another window. Try again in a moment." A lock file that cannot
    /// be made raises std::system_error.
    WorkflowFileLock(const std::filesystem::path& file, std::chrono::milliseconds wait);
    /// Removes the lock file and releases the lock.
    ~WorkflowFileLock();

    WorkflowFileLock(const WorkflowFileLock&) = delete;
    WorkflowFileLock& operator=(const WorkflowFileLock&) = delete;

private:
    std::filesystem::path lock_path_;
    int fd_ = -1;
};

}  // namespace loomtide
