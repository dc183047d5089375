#include <cstdio>
#include <string>

#include "cli/cli_common.h"
#include "file_io/reading.h"

// loomtide-cli sheets FILE: the sheet names of a workbook as a JSON array ([] for a CSV file).

namespace loomtide::cli {

namespace {

int run_sheets(const std::vector<std::string>& words) {
    const CommandLine line = parse_command_line(words, {}, {});
    if (line.positional.size() != 1) {
        throw UsageError("sheets takes one FILE");
    }
    std::string out = "[";
    for (const auto& name : list_sheets(line.positional[0])) {
        if (out.size() > 1) {
            out += ", ";
        }
        append_json_string(out, name);
    }
    out += "]\n";
    write_out(stdout, out);
    return 0;
}

const bool registered = register_command("sheets", {"sheets FILE", run_sheets});

}  // namespace

}  // namespace loomtide::cli
