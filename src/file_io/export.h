#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/table.h"
#include "file_io/xlsx_chart.h"

// Safe export: results written as .csv or .xlsx, never over the file they came from, with
// formula-like text protected, through a temporary file that replaces the target in one step.
namespace loomtide {

/// A copy of the table in which every text cell of a text column, and every column name, whose
/// first character after leading white space is = + - or @ gets a leading apostrophe; and how
/// many cells and names changed.
std::pair<Table, std::int64_t> sanitize_formula_cells(const Table& table);

/// Whether two paths name the same file: by device and file number when both exist, else by
/// their absolute forms with links resolved as far as they exist.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

/// Raises FileReadError for a target that already exists, unless `overwrite`.
void refuse_existing_target(const std::filesystem::path& target, bool overwrite);

/// Refuses an existing target unless `overwrite`, creates the target's folder, lets `writer`
/// fill a new temporary ".loomtide-XXXXXXXX.ext" file there, forces it to disk and renames it
/// over the target. The temporary file is removed on every path. Raises FileReadError.
void _atomic_write(const std::filesystem::path& target, const std::function<void(const std::filesystem::path&)>& writer,
                   bool overwrite);

/// Saves a result as .csv or .xlsx (by the target's extension, any letter case) and returns the
/// number of protected cells. A `chart` is drawn beside the table of a workbook; a CSV file has
/// none. Raises FileReadError with the message for the user.
std::int64_t save_table(const std::optional<Table>& table, const std::filesystem::path& target,
                        const std::optional<std::filesystem::path>& source = std::nullopt, bool overwrite = false,
                        const std::optional<SheetChart>& chart = std::nullopt);

/// Saves tables as the sheets of one .xlsx workbook, in order, each sheet named by its entry
/// name cut to 31 characters; returns the total number of protected cells. Raises FileReadError.
std::int64_t save_workbook_sheets(const std::vector<std::pair<std::string, Table>>& sheets,
                                  const std::filesystem::path& target,
                                  const std::optional<std::filesystem::path>& source = std::nullopt,
                                  bool overwrite = false);

}  // namespace loomtide
