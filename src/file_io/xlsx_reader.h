#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/table.h"

namespace loomtide {

/// Sheet names of a workbook whose container passed its test, in stored order.
std::vector<std::string> read_sheet_names(const std::filesystem::path& path);

/// One sheet (the first when `sheet` is absent or empty) with its first row as header and at
/// most MAX_ROWS + 1 data rows; names are not trimmed yet. Low-level failures throw.
Table read_workbook_sheet(const std::filesystem::path& path, const std::optional<std::string>& sheet);

}  // namespace loomtide
