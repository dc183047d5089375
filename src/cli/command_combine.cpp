/*
 * Stacks every FILE on the command line into one table through combine_files, with --source and
 * --dedup passed as plain booleans, reports the counts of files and rows on stderr, then prints
 * the table or saves it through emit_table.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/command_inputs.h"
#include "core/format.h"
#include "templates/combine_files.h"

// loomtide-cli combine FILE... [--source] [--dedup]: the files stacked into one table.

namespace loomtide::cli {

namespace {

int run_combine(const std::vector<std::string>& words) {
    std::set<std::string> flags = OUTPUT_FLAG_OPTIONS;
    flags.insert({"--source", "--dedup"});
    const CommandLine line = parse_command_line(words, OUTPUT_VALUE_OPTIONS, flags);
    if (line.positional.empty()) {
        throw UsageError("combine takes at least one FILE");
    }
    const std::vector<std::filesystem::path> paths(line.positional.begin(), line.positional.end());
    // emit_table only guards the first file, given to it as the source below, so every input is
    // checked here before anything is read or combined.
    refuse_output_over_inputs(line, line.positional);
    const Table result = combine_files(paths, line.flag("--source"), line.flag("--dedup"));
    print_statistics(
        {count_of(paths.size(), "file combined", "files combined"), count_of(result.row_count(), "row", "rows")});
    return emit_table(result, line, paths.front());
}

const bool registered =
    register_command("combine", {"combine FILE... [--source] [--dedup] [--output PATH] [--overwrite]", run_combine});

}  // namespace

}  // namespace loomtide::cli
