#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "file_io/output_file.h"

struct isal_zstream;

namespace loomtide {

/// An entry whose sizes reached the ZIP64 threshold although it was not named for ZIP64: its
/// local header has no room for them, so the archive must be written again with it named.
class ZipEntryTooLarge : public std::runtime_error {
public:
    explicit ZipEntryTooLarge(std::string entry)
        : std::runtime_error("ZIP entry too large"), entry_(std::move(entry)) {}
    const std::string& entry() const noexcept { return entry_; }

private:
    std::string entry_;
};

/// A streaming writer of a ZIP archive (deflated entries, no data descriptors): each entry's data
/// is compressed as it arrives (ISA-L's deflate, `level` 0 to 3) and its sizes are written back into its local header
/// when it ends, so the archive is built in one pass and never held in memory. ZIP64 records are written only where a
/// value reaches `zip64_from` (the ZIP limit of 4 GiB by default, lower in tests): the sizes of the entries named in
/// `zip64_entries`, in their local header and in the central directory; an entry's offset; the central directory's
/// offset, size and entry count. An entry not named whose sizes reach the threshold raises ZipEntryTooLarge. Failures
/// of the file system raise std::system_error.
class ZipWriter {
public:
    /// The ZIP limit: 0xFFFFFFFF itself marks a value kept in a ZIP64 record.
    static constexpr std::uint64_t ZIP64_FROM = std::numeric_limits<std::uint32_t>::max();

    ZipWriter(const std::filesystem::path& path, int level, std::set<std::string> zip64_entries = {},
              std::uint64_t zip64_from = ZIP64_FROM);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void begin_entry(std::string_view name);
    /// Compresses `data` into the open entry.
    void write(std::string_view data);
    void end_entry();
    /// Writes the central directory and closes the file.
    void finish();

    /// Uncompressed bytes of all entries written so far.
    std::uint64_t uncompressed_total() const noexcept { return uncompressed_total_; }

private:
    struct Entry {
        std::string name;
        bool zip64 = false;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0;
        std::uint64_t uncompressed = 0;
        std::uint64_t offset = 0;
    };
    struct Block {
        std::string bytes;
        bool last = false;  // the entry's final bytes
    };
    static constexpr std::size_t BLOCK_BYTES = 1 << 20;
    static constexpr std::size_t QUEUED_BLOCKS = 2;
    void hand_over(bool last);
    void wait_idle();
    void compress_blocks() noexcept;
    void compress(std::string_view bytes, bool last);
    void deflate_into_file(bool last);
    void check_sizes_fit() const;
    bool reaches_zip64(std::uint64_t value) const noexcept { return value >= zip64_from_; }
    std::uint64_t position() const noexcept { return file_.position(); }

    OutputFile file_;
    int level_;
    std::set<std::string> zip64_entries_;
    std::uint64_t zip64_from_;
    std::unique_ptr<isal_zstream> stream_;
    std::vector<std::uint8_t> level_buffer_;  // the working memory that the level asks for
    std::vector<Entry> entries_;
    std::string scratch_;
    std::uint16_t dos_time_ = 0;
    std::uint16_t dos_date_ = 0;
    std::uint64_t uncompressed_total_ = 0;

    // The caller's thread gathers bytes into blocks; the compressing thread alone touches the
    // stream, `scratch_`, the open entry's CRC and compressed size and the file while blocks are
    // queued or compressed (the caller waits for it to be idle before it uses them). They meet
    // under `mutex_`.
    std::string gathering_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> queued_;
    std::vector<std::string> spare_;  // compressed blocks' memory, for the next ones
    bool busy_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread worker_;
};

}  // namespace loomtide
