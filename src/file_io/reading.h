#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/table.h"

// The only way the program reads a spreadsheet: guarded .xlsx and .csv readers that turn a
// user-chosen file into a Table. Every failure is a FileReadError with a message for the user.
namespace loomtide {

/// ".xlsx" and ".csv"; a file's extension is compared in lower case.
extern const std::set<std::string> SUPPORTED_EXTENSIONS;

/// The sheet names of a workbook in stored order; the empty list for any path that is not
/// ".xlsx", without touching the file.
std::vector<std::string> list_sheets(const std::filesystem::path& path);

/// Reads a workbook sheet (the first when `sheet` is absent or empty) or a CSV file into a table
/// with trimmed column names, tested against the size limits.
Table read_table(const std::filesystem::path& path, const std::optional<std::string>& sheet = std::nullopt);

/// Refuses a path that is not an existing .xlsx or .csv file, or that is empty or too large.
void _validate_input_path(const std::filesystem::path& path);

/// Refuses a workbook whose ZIP central directory is malformed, encrypted, path-unsafe or
/// compressed like a decompression bomb. Reads no entry's data.
void _validate_xlsx_container(const std::filesystem::path& path);

/// Reads a CSV file as UTF-8, else as Windows-1252; the header and at most MAX_ROWS + 1 rows.
Table _read_csv(const std::filesystem::path& path);

}  // namespace loomtide
