/*
 * Opens a ZIP archive through libzip, builds a table of normalized entry names, and streams single
 * entries from it. For stored and deflated entries with a known CRC, libzip hands over raw bytes,
 * and an EntryInflater inflates the deflated ones. read counts the bytes it delivers and folds
 * them into a running CRC, which is compared at the first zero-length read. Every other entry goes
 * through libzip's own decoding.
 */
#include "file_io/zip_entry_stream.h"

#include <isa-l/crc.h>
#include <zip.h>

#include "file_io/entry_inflater.h"
#include "file_io/read_failure.h"

namespace loomtide {

ZipArchive::ZipArchive(const std::filesystem::path& path) {
    int error = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive_) {
        throw ReadFailure("the archive cannot be opened");
    }
    // A negative count from libzip leaves the loop empty, so the name table stays empty.
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!raw) {
            continue;
        }
        std::string name(raw);
        // A name written as xl\sheet1.xml is stored as xl/sheet1.xml, so find must be given
        // forward slashes.
        for (char& ch : name) {
            ch = ch == '\\' ? '/' : ch;
        }
        names_.emplace(std::move(name), static_cast<std::uint64_t>(i));  // the first of two equal names wins
    }
}

ZipArchive::~ZipArchive() {
    if (archive_) {
        zip_discard(archive_);
    }
}

std::optional<std::uint64_t> ZipArchive::find(const std::string& name) const {
    const auto found = names_.find(name);
    if (found == names_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::uint64_t ZipArchive::declared_size(std::uint64_t index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        throw ReadFailure("an entry cannot be listed");
    }
    return stat.size;
}

ZipEntryStream::ZipEntryStream(const ZipArchive& archive, std::uint64_t index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.handle(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        !(stat.valid & ZIP_STAT_COMP_METHOD)) {
        throw ReadFailure("an entry cannot be listed");
    }
    declared_ = stat.size;
    const bool deflated = stat.comp_method == ZIP_CM_DEFLATE;
    // Stored and deflated entries are read raw and checked here; libzip keeps the rare others.
    checked_here_ = (deflated || stat.comp_method == ZIP_CM_STORE) && (stat.valid & ZIP_STAT_CRC);
    expected_crc_ = stat.crc;
    // ZIP_FL_COMPRESSED makes libzip return the bytes as stored in the archive, skipping its own
    // decoding and CRC check.
    file_ = zip_fopen_index(archive.handle(), index, checked_here_ ? ZIP_FL_COMPRESSED : 0);
    if (!file_) {
        throw ReadFailure("an entry cannot be opened");
    }
    if (checked_here_ && deflated) {
        // The inflater pulls raw bytes back through this stream. Capturing this is sound because
        // the stream can be neither copied nor moved.
        inflater_ = std::make_unique<EntryInflater>([this](unsigned char* out, std::size_t capacity) {
            return read_raw(reinterpret_cast<char*>(out), capacity);
        });
    }
}

ZipEntryStream::~ZipEntryStream() {
    if (file_) {
        zip_fclose(file_);
    }
}

std::size_t ZipEntryStream::read_raw(char* out, std::size_t capacity) {
    const zip_int64_t got = zip_fread(file_, out, capacity);
    if (got < 0) {
        throw ReadFailure("an entry is damaged");
    }
    return static_cast<std::size_t>(got);
}

std::size_t ZipEntryStream::read(char* out, std::size_t capacity) {
    // A zero capacity returns 0 before any counting, so it neither ends the entry nor runs the end
    // checks.
    if (ended_ || capacity == 0) {
        return 0;
    }
    const std::size_t got = inflater_ ? inflater_->inflate(out, capacity) : read_raw(out, capacity);
    delivered_ += got;
    // The container test trusted the declared size, and the ratio it allowed holds only while the
    // inflated bytes stay within it: an entry that inflates beyond it is refused.
    if (delivered_ > declared_) {
        throw ReadFailure("an entry inflates beyond its declared size");
    }
    if (checked_here_) {
        crc_ = crc32_gzip_refl(crc_, reinterpret_cast<const unsigned char*>(out), got);
        // Only checked entries mark their end: the first zero-length read runs the checks, and
        // later reads return 0 at once. For example, an entry that declares 100 bytes but stops
        // after 90 fails here as shorter than declared.
        if (got == 0) {
            ended_ = true;
            check_end();
        }
    }
    return got;
}

void ZipEntryStream::check_end() const {
    if (delivered_ != declared_) {
        throw ReadFailure("an entry is shorter than its declared size");
    }
    if (crc_ != expected_crc_) {
        throw ReadFailure("an entry whose CRC-32 does not match");
    }
}

}  // namespace loomtide
