#pragma once

#include <filesystem>
#include <string>

namespace loomtide {

/// "Loomtide could not read "{name}". The file may be damaged or locked."
std::string could_not_read_message(const std::filesystem::path& path);

}  // namespace loomtide
