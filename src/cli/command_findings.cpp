#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "core/diagnostics.h"
#include "file_io/reading.h"

// loomtide-cli findings FILE [--sheet NAME]: the quick-look findings of a spreadsheet as JSON,
// [{"kind": ..., "count": ..., "label": ...}], in the order the workspace shows them.

namespace loomtide::cli {

namespace {

int run_findings(const std::vector<std::string>& words) {
    const CommandLine line = parse_command_line(words, {"--sheet"}, {});
    if (line.positional.size() != 1) {
        throw UsageError("findings takes one FILE");
    }
    const Table table = read_table(line.positional[0], line.option("--sheet"));
    std::string out = "[";
    bool first = true;
    for (const Finding& finding : inspect_dataframe(table)) {
        out += first ? "{\"kind\": " : ", {\"kind\": ";
        first = false;
        append_json_string(out, finding.kind);
        out += ", \"count\": " + std::to_string(finding.count) + ", \"label\": ";
        append_json_string(out, finding.label);
        out += "}";
    }
    out += "]\n";
    write_out(stdout, out);
    return 0;
}

const bool registered = register_command("findings", {"findings FILE [--sheet NAME]", run_findings});

}  // namespace

}  // namespace loomtide::cli
