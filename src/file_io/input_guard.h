#pragma once

#include <filesystem>
#include <string>

namespace loomtide {

/// The last name component's part from its last point on, in lower case (".xlsx", ".csv", "").
std::string lower_extension(const std::filesystem::path& path);

/// "Loomtide could not read "{name}". The file may be damaged or locked."
std::string could_not_read_message(const std::filesystem::path& path);

}  // namespace loomtide
