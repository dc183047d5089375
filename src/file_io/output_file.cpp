#include "file_io/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace loomtide {

OutputFile::OutputFile(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "open output");
    }
    buffer_.reserve(FLUSH_AT + (FLUSH_AT >> 2));
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void OutputFile::write(std::string_view bytes) {
    buffer_.append(bytes);
    maybe_flush();
}

void OutputFile::flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t done = ::write(fd_, data, left);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "write output");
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
        const ssize_t done = ::pwrite(fd_, bytes.data() + done_total, bytes.size() - done_total,
                                      static_cast<off_t>(offset + done_total));
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "patch output");
        }
        done_total += static_cast<std::size_t>(done);
    }
}

void OutputFile::close() {
    flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        throw std::system_error(errno, std::generic_category(), "close output");
    }
}

}  // namespace loomtide
