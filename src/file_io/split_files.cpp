/*
 * Plans and writes a split. It resolves the folder once, derives each group's "{name}.xlsx" target
 * in it, refuses any target that would land outside the folder or on the source, and notes which
 * targets exist already. Writing runs refuse_existing_target over every target before saving any
 * group, then saves the groups in order and adds up the protected cells each save reports.
 * save_split_files chains the two steps, so no file is written until every target has passed.
 */
#include "file_io/split_files.h"

#include <cassert>
#include <system_error>

#include "core/errors.h"
#include "file_io/export.h"

namespace loomtide {

namespace {

// The absolute form with every link resolved as far as the path exists.
std::filesystem::path resolved(const std::filesystem::path& path) {
    // If absolute fails, the path is kept as given. weakly_canonical resolves links only for the
    // part that exists and keeps the rest as written. The final lexical normalisation makes forms
    // like "a/./b" compare equal to the folder.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        absolute = path;
    }
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return (error ? absolute : canonical).lexically_normal();
}

}  // namespace

SplitFiles plan_split_files(const std::vector<std::pair<std::string, Table>>& groups,
                            const std::filesystem::path& folder, const std::optional<std::filesystem::path>& source) {
    SplitFiles files;
    // Resolved once, so each target's parent can be compared against the same form.
    files.folder = resolved(folder);
    for (const auto& group : groups) {
        std::filesystem::path target = files.folder / (group.first + ".xlsx");
        // Group names never hold a folder separator; this guards the rule all the same.
        if (resolved(target.parent_path()) != files.folder) {
            // For example, a name "a/b" in /out gives the parent /out/a, which differs from /out.
            throw WorkflowError("A split filename would leave the selected output folder.");
        }
        if (source && same_path(target, *source)) {
            throw FileReadError("Loomtide never overwrites the original file.");
        }
        // A failed existence check does not throw: the target is just not listed as existing.
        std::error_code error;
        if (std::filesystem::exists(target, error)) {
            files.existing.push_back(target);
        }
        files.targets.push_back(std::move(target));
    }
    return files;
}

std::int64_t write_split_files(const std::vector<std::pair<std::string, Table>>& groups, const SplitFiles& files,
                               const std::optional<std::filesystem::path>& source, bool replace) {
    assert(groups.size() == files.targets.size());  // the plan was made for these groups
    for (const auto& target : files.targets) {
        // Runs over all targets first, so one refusal stops the split before any file is written.
        refuse_existing_target(target, replace);
    }
    std::int64_t protected_cells = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        protected_cells += save_table(groups[i].second, files.targets[i], source, replace);
    }
    return protected_cells;
}

std::int64_t save_split_files(const std::vector<std::pair<std::string, Table>>& groups,
                              const std::filesystem::path& folder, const std::optional<std::filesystem::path>& source,
                              bool replace) {
    return write_split_files(groups, plan_split_files(groups, folder, source), source, replace);
}

}  // namespace loomtide
