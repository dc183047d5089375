#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "core/errors.h"
#include "core/format.h"
#include "file_io/export.h"

// Small helpers shared by the commands that read several files.
namespace loomtide::cli {

/// "a,b,,c" -> {"a", "b", "c"}.
inline std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

/// "1 row", "1,234 rows".
inline std::string count_of(std::size_t count, const std::string& singular, const std::string& plural) {
    return group_thousands(static_cast<std::int64_t>(count)) + " " + (count == 1 ? singular : plural);
}

/// emit_table guards one source; a command with several inputs guards every one of them, so a
/// result never replaces any file it was made from.
inline void refuse_output_over_inputs(const CommandLine& line, const std::vector<std::string>& inputs) {
    const auto output = line.option("--output");
    if (!output) {
        return;
    }
    for (const auto& input : inputs) {
        if (same_path(*output, input)) {
            throw FileReadError("Loomtide never overwrites the original file.");
        }
    }
}

}  // namespace loomtide::cli
