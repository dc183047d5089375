/*
 * Checks an .xlsx zip archive before it is read, throwing FileReadError with a user-facing message
 * at the first failed check. _validate_xlsx_container opens the archive read-only and stats every
 * entry into an Entry list, normalising names and rejecting duplicates as it goes. It then
 * requires the two workbook parts. A second pass over the list checks encryption, path segments,
 * the per-entry compression ratio and running size totals, and limits on those totals come last.
 */
#include <cstdint>
#include <set>
#include <string>

#include <zip.h>

#include "core/errors.h"
#include "core/limits.h"
#include "file_io/reading.h"

namespace loomtide {

namespace {

// An entry of at most 10,485,760 uncompressed bytes skips the per-entry ratio test, though its
// sizes still count toward the whole-archive ratio.
constexpr std::uint64_t RATIO_TESTED_FROM_BYTES = 10'485'760;  // smaller entries may have any ratio

const char* const STRUCTURE_MESSAGE = "This .xlsx file does not have a valid Excel file structure.";

// Discards the read-only archive on scope exit, so every throw after a successful open still
// releases it.
struct ArchiveCloser {
    zip_t* archive;
    ~ArchiveCloser() { zip_discard(archive); }
};

// True for a name starting with '/' or with any slash-separated segment exactly "..": "xl/../a"
// stops at its second segment, while "a..b" passes.
bool has_unsafe_path(const std::string& name) {
    if (!name.empty() && name.front() == '/') {
        return true;
    }
    std::size_t begin = 0;
    // Using <= visits a trailing empty segment when the name ends in '/'; comparing an empty range
    // with ".." is never equal, so that segment passes.
    while (begin <= name.size()) {
        std::size_t end = name.find('/', begin);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(begin, end - begin, "..") == 0) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

// The ratio test, with the divisor at least 1.
bool beyond_ratio(std::uint64_t uncompressed, std::uint64_t compressed) {
    // A zero compressed size would otherwise divide by zero; with divisor 1, such an entry fails
    // once its uncompressed size exceeds the ratio limit.
    const double divisor = compressed == 0 ? 1.0 : static_cast<double>(compressed);
    return static_cast<double>(uncompressed) / divisor > static_cast<double>(MAX_XLSX_COMPRESSION_RATIO);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    // Unsigned wraparound makes the sum smaller than a; clamping to the maximum makes the later
    // limit checks fail instead of passing a wrapped total.
    return a + b < a ? UINT64_MAX : a + b;
}

struct Entry {
    std::string name;
    bool encrypted;
    std::uint64_t compressed;
    std::uint64_t uncompressed;
};

}  // namespace

void _validate_xlsx_container(const std::filesystem::path& path) {
    int open_error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &open_error);
    if (!archive) {
        throw FileReadError(STRUCTURE_MESSAGE);
    }
    const ArchiveCloser closer{archive};
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) {
        throw FileReadError(STRUCTURE_MESSAGE);
    }
    // The count is capped before the reserve below, so a huge entry count reaches no allocation.
    if (static_cast<std::uint64_t>(count) > MAX_XLSX_ENTRIES) {
        throw FileReadError("This Excel file contains too many internal parts to open safely.");
    }
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    std::set<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // ZIP_FL_ENC_RAW takes the stored name bytes unconverted; an entry without a name or
        // either size cannot be measured, so it fails as bad structure.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE)) {
            throw FileReadError(STRUCTURE_MESSAGE);
        }
        Entry entry{stat.name, false, stat.comp_size, stat.size};
        // Backslashes become slashes before the duplicate and path checks, so "xl\..\a" is caught
        // and "a\b" collides with "a/b".
        for (char& ch : entry.name) {
            ch = ch == '\\' ? '/' : ch;
        }
        // libzip reports an encryption method exactly when bit 0 of the entry's flags is set.
        entry.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
        // Two entries of one name would let two readers see two different parts.
        if (!names.insert(entry.name).second) {
            throw FileReadError(STRUCTURE_MESSAGE);
        }
        entries.push_back(std::move(entry));
    }
    // Both parts are looked up under their normalised names.
    if (!names.count("[Content_Types].xml") || !names.count("xl/workbook.xml")) {
        throw FileReadError(STRUCTURE_MESSAGE);
    }
    std::uint64_t total_compressed = 0;
    std::uint64_t total_uncompressed = 0;
    for (const Entry& entry : entries) {
        if (entry.encrypted) {
            throw FileReadError("Password-protected Excel files are not supported.");
        }
        if (has_unsafe_path(entry.name)) {
            throw FileReadError("This Excel file contains an unsafe internal path.");
        }
        total_compressed = saturating_add(total_compressed, entry.compressed);
        total_uncompressed = saturating_add(total_uncompressed, entry.uncompressed);
        if (entry.uncompressed > RATIO_TESTED_FROM_BYTES && beyond_ratio(entry.uncompressed, entry.compressed)) {
            throw FileReadError("This Excel file is compressed beyond the safe limit.");
        }
    }
    if (total_uncompressed > MAX_XLSX_UNCOMPRESSED_BYTES) {
        throw FileReadError("This Excel file expands beyond the safe memory limit.");
    }
    // The total ratio also covers entries under the per-entry threshold, which would otherwise
    // escape every ratio test.
    if (beyond_ratio(total_uncompressed, total_compressed)) {
        throw FileReadError("This Excel file is compressed beyond the safe limit.");
    }
}

}  // namespace loomtide
