#pragma once

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace loomtide::testing {

/// What one run of loomtide-cli gave: its exit status, standard output and standard error.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs loomtide-cli with `words` as its arguments, each passed as written; standard error goes
/// through a file in `dir`.
CliRun run_cli(const TempDir& dir, const std::vector<std::string>& words);

}  // namespace loomtide::testing
