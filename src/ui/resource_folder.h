#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

namespace loomtide::ui {

/// The resource folder of a program whose executable lies in `executable_folder`: the installed
/// data folder beside it (`../share/loomtide` from `bin`) when that exists, otherwise the
/// executable's own folder, where the build tree keeps the questionnaire and the demo.
std::filesystem::path resource_folder_for(const std::filesystem::path& executable_folder);

/// Joins path parts onto the running program's resource folder.
std::filesystem::path resource_path(std::initializer_list<std::string> parts = {});

}  // namespace loomtide::ui
