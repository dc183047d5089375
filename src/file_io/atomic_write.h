#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

// The one way the program replaces a file: a new temporary file in the target's folder, written
// completely, forced to disk and renamed over the target in one step. The target is either as it
// was or complete with the new content; the temporary file is removed on every path.
namespace loomtide {

struct AtomicWriteNames {
    std::string_view prefix;  // ".loomtide-"
    std::string_view suffix;  // ".xlsx", ".tmp"
};

/// Creates a new, empty file named prefix + eight random letters or digits + suffix in `folder`,
/// exclusively (never an existing file), and returns its path. Raises std::system_error.
std::filesystem::path create_exclusive_temp(const std::filesystem::path& folder, const AtomicWriteNames& names);

/// Writes `target` through a temporary file in `folder` (which must exist): `writer` fills the
/// temporary file given its path, which is then flushed to disk and renamed over the target. On
/// every path the temporary file is deleted if it still exists; when that deletion fails,
/// `on_cleanup_failure` is called and the outcome of the write stands. Failures of the file system
/// raise std::system_error; a failure of `writer` propagates unchanged.
void replace_atomically(const std::filesystem::path& target, const AtomicWriteNames& names,
                        const std::function<void(const std::filesystem::path&)>& writer,
                        const std::function<void()>& on_cleanup_failure = {});

/// As `replace_atomically`, for a new file: when `target` exists by the time the complete file
/// is moved there, nothing is replaced and std::system_error (file exists) is raised.
void create_atomically(const std::filesystem::path& target, const AtomicWriteNames& names,
                       const std::function<void(const std::filesystem::path&)>& writer);

/// The folder a target lies in ("." for a bare file name).
std::filesystem::path target_folder(const std::filesystem::path& target);

}  // namespace loomtide
