/*
 * Reads two exports, settles the key column (given by --key or chosen by choose_identifier),
 * builds their change table with compare_exports, and prints or saves it. The added, removed and
 * changed counts go to stderr as statistics. With --report-time, only the key choice and the
 * comparison are timed, not the reading or the output.
 */
#include <set>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/command_inputs.h"
#include "cli/operation_timer.h"
#include "core/format.h"
#include "file_io/reading.h"
#include "templates/compare_exports.h"

// loomtide-cli compare OLDER NEWER [--key NAME] [--include added,removed,changed]: the change
// table of two exports; without --key, the recommended identifier.

namespace loomtide::cli {

namespace {

int run_compare(const std::vector<std::string>& words) {
    std::set<std::string> values = OUTPUT_VALUE_OPTIONS;
    values.insert({"--key", "--include"});
    std::set<std::string> flags = OUTPUT_FLAG_OPTIONS;
    flags.insert("--report-time");
    const CommandLine line = parse_command_line(words, values, flags);
    if (line.positional.size() != 2) {
        throw UsageError("compare takes OLDER and NEWER");
    }
    std::optional<std::vector<std::string>> include;
    // Empty items are dropped by split_list, so "added,,changed" gives {"added", "changed"}. Any
    // other word is refused before either file is read.
    if (const auto kinds = line.option("--include")) {
        include = split_list(*kinds);
        for (const auto& kind : *include) {
            if (kind != "added" && kind != "removed" && kind != "changed") {
                throw UsageError("--include takes added, removed and changed, separated by commas");
            }
        }
    }
    // Both inputs are checked here because emit_table guards only the newer file.
    refuse_output_over_inputs(line, line.positional);
    const Table older = read_table(line.positional[0]);
    const Table newer = read_table(line.positional[1]);
    // Started after both reads, so the reported seconds cover only choose_identifier and
    // compare_exports.
    const OperationTimer timer;
    // An absent --key reaches choose_identifier as an empty name.
    const std::string key = choose_identifier(older, newer, line.option("--key").value_or(""));
    const CompareResult result = compare_exports(older, newer, key, include);
    if (line.flag("--report-time")) {
        timer.report();
    }
    print_statistics({"Compared by \"" + key + "\"", group_thousands(result.added) + " added",
                      group_thousands(result.removed) + " removed", group_thousands(result.changed) + " changed"});
    // The newer export is the source that emit_table refuses to write over.
    return emit_table(result.dataframe, line, std::filesystem::path(line.positional[1]));
}

const bool registered = register_command(
    "compare",
    {"compare OLDER NEWER [--key NAME] [--include added,removed,changed] [--output PATH] [--overwrite]", run_compare});

}  // namespace

}  // namespace loomtide::cli
