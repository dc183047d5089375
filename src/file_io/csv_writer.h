#pragma once

#include <filesystem>

#include "core/table.h"

namespace loomtide {

/// Writes the CSV form of a table to an existing file: UTF-8 with a byte-order mark, the column
/// names first, comma-separated, fields quoted only when they hold a comma, a double quote or a
/// line break (quotes doubled), the platform's line ending, a missing cell as an empty field and
/// every other cell in its text form. Raises std::system_error.
void write_csv(const Table& table, const std::filesystem::path& path);

}  // namespace loomtide
