#include "storage/workflow_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "core/errors.h"

namespace loomtide {

namespace {

constexpr std::chrono::milliseconds POLL{10};

// Whether `fd` is still the file at `path`: the holder before us removes the lock file as it
// releases, so a lock taken on the removed file guards nothing and must be taken again on the
// file now at the path.
bool still_at_path(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

WorkflowFileLock::WorkflowFileLock(const std::filesystem::path& file, std::chrono::milliseconds wait)
    : lock_path_(file.string() + ".lock") {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            throw std::system_error(errno, std::generic_category(), "open lock file");
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            if (still_at_path(fd_, lock_path_)) {
                return;
            }
            ::close(fd_);
            fd_ = -1;
            continue;
        }
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error != EWOULDBLOCK && error != EINTR) {
            throw std::system_error(error, std::generic_category(), "flock");
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw WorkflowError("Loomtide's automations are busy in another window. Try again in a moment.");
        }
        std::this_thread::sleep_for(POLL);
    }
}

WorkflowFileLock::~WorkflowFileLock() {
    // Removed while still held, so no process can take a lock on it between the two.
    ::unlink(lock_path_.c_str());
    ::close(fd_);
}

}  // namespace loomtide
