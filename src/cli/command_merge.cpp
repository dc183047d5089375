#include <set>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/command_inputs.h"
#include "core/format.h"
#include "file_io/reading.h"
#include "templates/compare_exports.h"
#include "templates/lookup_merge.h"

// loomtide-cli merge MAIN INFORMATION [--key NAME] [--columns A,B]: the main file with columns
// looked up in the information file; without --key, the recommended identifier; without
// --columns, every information column that the main file lacks.

namespace loomtide::cli {

namespace {

int run_merge(const std::vector<std::string>& words) {
    std::set<std::string> values = OUTPUT_VALUE_OPTIONS;
    values.insert({"--key", "--columns"});
    const CommandLine line = parse_command_line(words, values, OUTPUT_FLAG_OPTIONS);
    if (line.positional.size() != 2) {
        throw UsageError("merge takes MAIN and INFORMATION");
    }
    refuse_output_over_inputs(line, line.positional);
    const Table main = read_table(line.positional[0]);
    const Table information = read_table(line.positional[1]);
    const std::string key = choose_identifier(main, information, line.option("--key").value_or(""));
    const std::vector<std::string> columns =
        requested_information_columns(main, information, line.option("--columns").value_or(""));
    const Table result = lookup_merge(main, information, key, columns);
    print_statistics({"Matched by \"" + key + "\"",
                      count_of(result.column_count() - main.column_count(), "column added", "columns added"),
                      count_of(result.row_count(), "row", "rows")});
    return emit_table(result, line, std::filesystem::path(line.positional[0]));
}

const bool registered = register_command(
    "merge", {"merge MAIN INFORMATION [--key NAME] [--columns A,B] [--output PATH] [--overwrite]", run_merge});

}  // namespace

}  // namespace loomtide::cli
