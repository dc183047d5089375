#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

struct zip;
struct zip_file;

namespace loomtide {

class EntryInflater;

/// A ZIP archive opened read-only, closed on every path. Entry names are looked up with
/// backslashes read as forward slashes. Opening failures throw ReadFailure.
///
/// Threads: libzip keeps one file position and state per archive, so every use of one archive
/// and of its entry streams must be serialized; one thread at a time, handing over with a lock
/// (as EntryPrefetcher does). `find` reads only the name table and may run on any thread.
class ZipArchive {
public:
    explicit ZipArchive(const std::filesystem::path& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// The index of the entry of exactly this name, if present.
    std::optional<std::uint64_t> find(const std::string& name) const;
    /// The declared uncompressed size of an entry.
    std::uint64_t declared_size(std::uint64_t index) const;
    zip* handle() const noexcept { return archive_; }

private:
    zip* archive_ = nullptr;
    std::unordered_map<std::string, std::uint64_t> names_;
};

/// One entry inflated in bounded chunks, never whole in memory. Deflated entries are read raw
/// through libzip and inflated here, stored ones taken as they are; both have their CRC-32 and
/// size checked at their end. Entries of any other method are left to libzip. Reading more bytes
/// than the entry declares, a damaged stream, a wrong CRC or size throws ReadFailure.
class ZipEntryStream {
public:
    ZipEntryStream(const ZipArchive& archive, std::uint64_t index);
    ~ZipEntryStream();
    ZipEntryStream(const ZipEntryStream&) = delete;
    ZipEntryStream& operator=(const ZipEntryStream&) = delete;

    /// Up to `capacity` bytes into `out`; 0 at the end of the entry.
    std::size_t read(char* out, std::size_t capacity);

private:
    std::size_t read_raw(char* out, std::size_t capacity);
    void check_end() const;

    zip_file* file_ = nullptr;
    std::unique_ptr<EntryInflater> inflater_;  // deflated entries only
    bool checked_here_ = false;                // stored or deflated: CRC and size are checked here
    bool ended_ = false;
    std::uint64_t declared_ = 0;
    std::uint64_t delivered_ = 0;
    std::uint32_t expected_crc_ = 0;
    std::uint32_t crc_ = 0;
};

}  // namespace loomtide
