#pragma once

#include <filesystem>
#include <vector>

#include "core/table.h"

namespace loomtide {

/// Reads the files in order (each through read_table, a workbook from its first sheet) and stacks
/// them into one table. Count and total size are refused before anything is read; every file must
/// have the first file's columns in the same order. `add_source` puts a first column "SourceFile"
/// with each row's file name; `remove_duplicates` keeps the first of rows equal in every column.
Table combine_files(const std::vector<std::filesystem::path>& paths, bool add_source = false,
                    bool remove_duplicates = false);

}  // namespace loomtide
