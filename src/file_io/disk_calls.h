#pragma once

#include <sys/types.h>

#include <cstddef>

// The file-system calls through which every file the program writes reaches the disk: the
// output file's blocks, the flush to disk and the final rename. The program uses the system's;
// a test puts a failing disk in their place to show that a write fails whole, leaving the target
// as it was and no temporary file behind.
namespace loomtide {

class DiskCalls {
public:
    virtual ~DiskCalls() = default;
    /// As write(2) and pwrite(2): the bytes written, or -1 with errno set.
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset);
    /// As fsync(2).
    virtual int fsync(int fd);
    /// Renames `from` to `to` in one step: over an existing `to` when `replace`, else failing with
    /// EEXIST when `to` exists. 0, or -1 with errno set.
    virtual int rename(const char* from, const char* to, bool replace);
};

/// The calls in use: the system's, unless a test has put others in place.
DiskCalls& disk_calls() noexcept;

/// Puts `calls` in place of the system's for its lifetime, for tests. Writing happens on one
/// thread (the window's), so no lock guards the exchange: set it only while nothing writes.
class ScopedDiskCalls {
public:
    explicit ScopedDiskCalls(DiskCalls& calls) noexcept;
    ~ScopedDiskCalls();
    ScopedDiskCalls(const ScopedDiskCalls&) = delete;
    ScopedDiskCalls& operator=(const ScopedDiskCalls&) = delete;

private:
    DiskCalls* previous_;
};

}  // namespace loomtide
