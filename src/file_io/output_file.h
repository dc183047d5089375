#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// A buffered output file for the writers: bytes are gathered in memory and written in large
// blocks through the disk calls (file_io/disk_calls.h). Raises std::system_error on any failure
// of the file system, a write that makes no progress included.
namespace loomtide {

class OutputFile {
public:
    /// Opens an existing file (the empty temporary file of an atomic write) and truncates it.
    explicit OutputFile(const std::filesystem::path& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// The buffer to append to; call `maybe_flush` now and then.
    std::string& buffer() noexcept { return buffer_; }
    /// Bytes written plus bytes waiting in the buffer: the position of the next byte.
    std::uint64_t position() const noexcept { return written_ + buffer_.size(); }
    void maybe_flush() {
        if (buffer_.size() >= FLUSH_AT) {
            flush();
        }
    }
    void write(std::string_view bytes);
    void flush();
    /// Bytes written to the file so far (not counting the buffer).
    std::uint64_t written() const noexcept { return written_; }
    /// Writes `bytes` at `offset`, below what was already written (header patches).
    void patch(std::uint64_t offset, std::string_view bytes);
    /// Flushes and closes; errors of the close are reported.
    void close();

    static constexpr std::size_t FLUSH_AT = 1 << 20;

private:
    int fd_ = -1;
    std::string buffer_;
    std::uint64_t written_ = 0;
};

/// Writes `bytes` as the whole content of an existing file (the empty temporary file of an
/// atomic write). Raises std::system_error.
void write_whole_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace loomtide
