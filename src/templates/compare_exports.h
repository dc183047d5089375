#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/table.h"

// Comparing two exports of one list: what was added, removed and changed between them.
namespace loomtide {

/// The outcome of a comparison: the change table and the three counts, always counted over all
/// three kinds of change whatever the change table was asked to show.
struct CompareResult {
    Table dataframe;
    std::int64_t added = 0;
    std::int64_t removed = 0;
    std::int64_t changed = 0;
};

/// The column that best identifies records in both tables, by (name bonus, uniqueness, name);
/// nothing when the tables share no column name. Never fails.
std::optional<std::string> recommend_identifier(const Table& left, const Table& right);

/// The identifier column two tables are matched by: `typed` without white space at its ends when
/// that leaves a name, else the recommended column. Raises WorkflowError "These files have no
/// common column to identify records." when neither gives one. Comparing exports and adding
/// information both choose their identifier here, in the window and on the command line.
std::string choose_identifier(const Table& left, const Table& right, std::string_view typed);

/// Matches the rows of `older` and `newer` by the identifier column `key` and lists the added,
/// removed and changed records, in that order of groups. `include` picks the kinds shown
/// ("added", "removed", "changed"); all three when absent.
CompareResult compare_exports(const Table& older, const Table& newer, const std::string& key,
                              const std::optional<std::vector<std::string>>& include = std::nullopt);

}  // namespace loomtide
