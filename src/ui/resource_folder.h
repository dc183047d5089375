#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

namespace loomtide::ui {

/// The resource folder of a program whose executable lies in `executable_folder`: the installed
/// data folder beside it (`../share/loomtide` from `bin`) when that exists, otherwise the
/// executable's own folder, where the build tree keeps the questionnaire and the demo.
std::filesystem::path resource_folder_for(const std::filesystem::path& executable_folder);

/// The file `name` of a program whose executable lies in `executable_folder`: beside the
/// executable first, then in its resource folder; none when neither holds it as a regular file.
std::optional<std::filesystem::path> file_beside_or_in_resources(const std::filesystem::path& executable_folder,
                                                                 const std::string& name);

/// Joins path parts onto the running program's resource folder.
std::filesystem::path resource_path(std::initializer_list<std::string> parts = {});

}  // namespace loomtide::ui
