/*
 * Buffers output bytes in `buffer_` and writes them through disk_calls in blocks of FLUSH_AT.
 * `written_` counts what reached the file. patch rewrites earlier bytes with pwrite without moving
 * that count. close flushes and reports a failed close, while the destructor closes quietly
 * without flushing.
 */
#include "file_io/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "file_io/disk_calls.h"

namespace loomtide {

OutputFile::OutputFile(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "open output");
    }
    // Room for a quarter beyond FLUSH_AT, for callers appending through buffer() past the
    // threshold before maybe_flush.
    buffer_.reserve(FLUSH_AT + (FLUSH_AT >> 2));
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void OutputFile::write(std::string_view bytes) {
    // Block by block, so a large piece (the whole automation file) reaches the disk as the
    // writers' rows do.
    while (buffer_.size() + bytes.size() >= FLUSH_AT) {
        // With 921,600 bytes buffered and 307,200 to write, 126,976 fill the buffer to FLUSH_AT
        // and are flushed, and the other 180,224 stay buffered. std::min makes the piece 0 when
        // the buffer already holds FLUSH_AT or more, so it is flushed first.
        const std::size_t piece = FLUSH_AT - std::min(buffer_.size(), FLUSH_AT);
        buffer_.append(bytes.substr(0, piece));
        bytes.remove_prefix(piece);
        flush();
    }
    buffer_.append(bytes);
}

namespace {

// A call that wrote nothing although asked to makes no progress: a full disk, as errno says
// only when it was set.
[[noreturn]] void throw_write_failure(ssize_t done, const char* what) {
    // errno is meaningful only for a negative result; a zero-byte write is reported as ENOSPC.
    throw std::system_error(done < 0 ? errno : ENOSPC, std::generic_category(), what);
}

}  // namespace

void OutputFile::flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t done = disk_calls().write(fd_, data, left);
        if (done <= 0) {
            // An interrupted call is retried; a short write moves on by what was done.
            if (done < 0 && errno == EINTR) {
                continue;
            }
            throw_write_failure(done, "write output");
        }
        data += done;
        left -= static_cast<std::size_t>(done);
        written_ += static_cast<std::uint64_t>(done);
    }
    buffer_.clear();
}

void OutputFile::patch(std::uint64_t offset, std::string_view bytes) {
    std::size_t done_total = 0;
    while (done_total < bytes.size()) {
        const ssize_t done = disk_calls().pwrite(fd_, bytes.data() + done_total, bytes.size() - done_total,
                                                 static_cast<off_t>(offset + done_total));
        if (done <= 0) {
            if (done < 0 && errno == EINTR) {
                continue;
            }
            throw_write_failure(done, "patch output");
        }
        done_total += static_cast<std::size_t>(done);
    }
}

void OutputFile::close() {
    flush();
    // `fd_` is cleared before closing, so the destructor never closes it again, even when close
    // throws.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        throw std::system_error(errno, std::generic_category(), "close output");
    }
}

void write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
    // If write throws, the destructor closes the file without flushing.
    OutputFile file(path);
    file.write(bytes);
    file.close();
}

}  // namespace loomtide
