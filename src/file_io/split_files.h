#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/table.h"

// Saving a split as one workbook per group in one folder. Every target is checked before the
// first is written, so a refused split writes nothing.
namespace loomtide {

/// Where the groups of a split go: the folder as an absolute path with its links resolved, and
/// "{name}.xlsx" in it for every group, in group order.
struct SplitFiles {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> targets;
    /// The targets that already exist, in group order.
    std::vector<std::filesystem::path> existing;
};

/// Plans the targets of `groups` in `folder`. Raises WorkflowError "A split filename would leave
/// the selected output folder." when a target would not lie directly in the folder, and
/// FileReadError "Loomtide never overwrites the original file." when a target is `source`.
SplitFiles plan_split_files(const std::vector<std::pair<std::string, Table>>& groups,
                            const std::filesystem::path& folder,
                            const std::optional<std::filesystem::path>& source = std::nullopt);

/// Writes every group to its planned target, in order, and returns the number of protected
/// cells. Without `replace`, an existing target is refused before anything is written. A write
/// failure stops at that group; the files written before it stay.
std::int64_t write_split_files(const std::vector<std::pair<std::string, Table>>& groups, const SplitFiles& files,
                               const std::optional<std::filesystem::path>& source = std::nullopt, bool replace = false);

/// Plans and writes in one call: every target is checked (inside the folder, not the source, not
/// existing unless `replace`) before the first is written. Raises WorkflowError or FileReadError.
std::int64_t save_split_files(const std::vector<std::pair<std::string, Table>>& groups,
                              const std::filesystem::path& folder,
                              const std::optional<std::filesystem::path>& source = std::nullopt, bool replace = false);

}  // namespace loomtide
