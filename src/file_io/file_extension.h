#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// What a file's extension is, decided once for the readers, the export and the window.
namespace loomtide {

/// The extension as std::filesystem::path::extension() finds it, in lower case (".xlsx", ".csv"):
/// the last name component's part from its last point on, and "" for a name without a point or
/// whose only point leads it (".report").
std::string lower_extension(const std::filesystem::path& path);

/// The path with `extension` appended when its name has no extension at all; a path that has one,
/// even one the program does not save, comes back unchanged.
std::filesystem::path with_default_extension(const std::filesystem::path& path, std::string_view extension);

}  // namespace loomtide
