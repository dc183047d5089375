#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Writes ZIP archives byte by byte for the reader tests, so that every flag and declared size
// of a test archive is chosen by the test: stored entries with real content for workbooks, or
// entries whose declared sizes are set freely for the container checks.
namespace loomtide::testing {

struct ArchiveEntry {
    std::string name;
    std::string data;                                 // the stored bytes
    std::uint16_t flags = 0;                          // bit 0: encrypted
    std::uint64_t declared_size = 0;                  // uncompressed size written in the directory; 0: data's size
    bool deflated = false;                            // marks the entry deflated (sizes as declared, data as given)
    std::optional<std::uint32_t> crc = std::nullopt;  // the CRC written; data's own when not given
};

void write_archive(const std::filesystem::path& path, const std::vector<ArchiveEntry>& entries);

/// `data` as a raw deflate stream, made with zlib so that the test controls every byte.
std::string deflate_raw(const std::string& data);

/// A workbook of stored parts: [Content_Types].xml, the workbook with its relationships and
/// one worksheet per sheet; extra parts (styles, shared strings) are added as given.
struct WorkbookParts {
    std::vector<std::pair<std::string, std::string>> sheets;  // name, worksheet XML
    std::string shared_strings;                               // xl/sharedStrings.xml, when not empty
    std::string styles;                                       // xl/styles.xml, when not empty
    bool date1904 = false;
    std::string workbook_prefix;                      // the main namespace's prefix in xl/workbook.xml ("x"), or none
    std::string workbook_extensions;                  // placed at the end of xl/workbook.xml's root (an extLst)
    std::string workbook_doctype;                     // placed before the root of xl/workbook.xml
    std::string relationships_doctype;                // placed before the root of its relationships
    bool deflated = false;                            // every part deflated rather than stored
    std::function<void(ArchiveEntry&)> alter_sheets;  // changes each worksheet's entry as written
};
void write_workbook(const std::filesystem::path& path, const WorkbookParts& parts);

/// A worksheet part around rows of sheetData.
std::string worksheet(const std::string& sheet_data);

}  // namespace loomtide::testing
