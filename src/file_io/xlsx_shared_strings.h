#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/table.h"
#include "file_io/zip_entry_stream.h"

namespace loomtide {

/// A workbook's shared strings in one pool that every column of the sheet shares: shared string
/// i is text i of the pool, so a repeated string costs one index per cell.
struct WorkbookStrings {
    std::shared_ptr<StringPool> pool = std::make_shared<StringPool>();
    std::vector<std::uint8_t> missing;  // 1 where the string is a missing-value marker
    std::size_t count() const noexcept { return missing.size(); }
};

/// Reads the shared strings part: rich-text runs joined, phonetic runs left out.
WorkbookStrings read_shared_strings(const ZipArchive& archive, const std::string& part);

}  // namespace loomtide
