#pragma once

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace loomtide::testing {

/// Runs a Python script (saved in `dir`) with the file as its one argument and returns what it
/// printed, errors included, so a failing script shows its traceback in the test's message.
std::string run_python_script(const std::string& script, const std::filesystem::path& file, const TempDir& dir);

}  // namespace loomtide::testing
