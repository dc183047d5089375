#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_io/output_file.h"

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

class PieceDeflater;

/// The CRC-32 of two runs of bytes joined, from each one's CRC-32 and the second one's length.
std::uint32_t joined_crc32(std::uint32_t first, std::uint32_t second, std::uint64_t second_length) noexcept;

/// A streaming writer of a ZIP archive (deflated entries, no data descriptors). A large entry is
/// written piece by piece: the pieces are made and deflated (ISA-L's deflate, `level` 0 to 3) on
/// two threads at once, the caller's and a helper, and written in order, a few at a time, so the
/// archive is built in one pass and never held in memory. Each piece is deflated on its own and
/// ends on a byte boundary, so that the pieces' deflate data joined in order is the entry's; the
/// entry's CRC-32 is combined from theirs. An entry's sizes are written back into its local header
/// when it ends. ZIP64 records are written only where a value reaches `zip64_from` (the ZIP limit
/// of 4 GiB by default, lower in tests): the sizes of the entries named in `zip64_entries`, in
/// their local header and in the central directory; an entry's offset; the central directory's
/// offset, size and entry count. An entry not named whose sizes reach the threshold raises
/// ZipEntryTooLarge. Failures of the file system raise std::system_error.
class ZipWriter {
public:
    /// The ZIP limit: 0xFFFFFFFF itself marks a value kept in a ZIP64 record.
    static constexpr std::uint64_t ZIP64_FROM = std::numeric_limits<std::uint32_t>::max();

    /// Makes piece `index` of an entry and returns its bytes, which must stay valid until the
    /// maker is called again on the same thread. `room` is memory the maker may use as it likes,
    /// kept between its calls on one thread. Called on two threads at once.
    using PieceMaker = std::function<std::string_view(std::size_t index, std::string& room)>;

    ZipWriter(const std::filesystem::path& path, int level, std::set<std::string> zip64_entries = {},
              std::uint64_t zip64_from = ZIP64_FROM);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    /// An entry held whole in memory.
    void add_entry(std::string_view name, std::string_view content);
    /// An entry of `pieces` pieces (at least one), each made by `make`.
    void add_entry(std::string_view name, std::size_t pieces, const PieceMaker& make);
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
    void begin_entry(std::string_view name);
    void end_entry();
    bool reaches_zip64(std::uint64_t value) const noexcept { return value >= zip64_from_; }
    std::uint64_t position() const noexcept { return file_.position(); }

    OutputFile file_;
    int level_;
    std::set<std::string> zip64_entries_;
    std::uint64_t zip64_from_;
    std::unique_ptr<PieceDeflater> deflater_;  // the caller's thread's
    std::vector<Entry> entries_;
    std::uint16_t dos_time_ = 0;
    std::uint16_t dos_date_ = 0;
    std::uint64_t uncompressed_total_ = 0;
};

}  // namespace loomtide
