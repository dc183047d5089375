#include "file_io/disk_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace loomtide {

namespace {

DiskCalls system_calls;
DiskCalls* current_calls = &system_calls;

}  // namespace

ssize_t DiskCalls::write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

ssize_t DiskCalls::pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    return ::pwrite(fd, data, size, offset);
}

int DiskCalls::fsync(int fd) {
    return ::fsync(fd);
}

int DiskCalls::rename(const char* from, const char* to, bool replace) {
    if (replace) {
        return ::rename(from, to);
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    // A file system that cannot rename without replacing: a hard link fails just the same when
    // the name is taken, and the temporary name goes afterwards.
    if (::link(from, to) != 0) {
        return -1;
    }
    ::unlink(from);
    return 0;
}

DiskCalls& disk_calls() noexcept {
    return *current_calls;
}

ScopedDiskCalls::ScopedDiskCalls(DiskCalls& calls) noexcept : previous_(current_calls) {
    current_calls = &calls;
}

ScopedDiskCalls::~ScopedDiskCalls() {
    current_calls = previous_;
}

}  // namespace loomtide
