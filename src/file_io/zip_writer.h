#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "file_io/output_file.h"

namespace loomtide {

/// A streaming writer of a plain ZIP archive (deflated entries, no ZIP64, no data descriptors):
/// each entry's data is compressed as it arrives and its sizes are written back into its local
/// header when it ends, so the archive is built in one pass and never held in memory. Entries
/// and the archive must stay below 4 GiB; beyond that it raises std::length_error. Failures of
/// the file system raise std::system_error.
class ZipWriter {
public:
    ZipWriter(const std::filesystem::path& path, int level);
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
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0;
        std::uint64_t uncompressed = 0;
        std::uint64_t offset = 0;
    };
    void deflate_into_file(int flush);
    std::uint64_t position() const noexcept { return file_.position(); }

    OutputFile file_;
    int level_;
    z_stream stream_{};
    bool stream_open_ = false;
    std::vector<Entry> entries_;
    std::string scratch_;
    std::uint16_t dos_time_ = 0;
    std::uint16_t dos_date_ = 0;
    std::uint64_t uncompressed_total_ = 0;
};

}  // namespace loomtide
