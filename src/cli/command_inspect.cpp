#include <cstdio>
#include <string>

#include "cli/cli_common.h"
#include "core/cell.h"
#include "file_io/reading.h"

// loomtide-cli inspect FILE [--sheet NAME] [--summary]: the table that reading gives, as JSON.
// --summary prints only the columns and the row count, for timing the reader without the
// printing of every cell.

namespace loomtide::cli {

namespace {

void write_summary(const Table& table) {
    std::string out = "{\"columns\": [";
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        out += c ? ", {\"name\": " : "{\"name\": ";
        append_json_string(out, table.name(c));
        out += ", \"kind\": \"";
        out += column_kind_name(table.column(c)->kind());
        out += "\"}";
    }
    out += "], \"row_count\": " + std::to_string(table.row_count()) + "}\n";
    write_out(stdout, out);
}

int run_inspect(const std::vector<std::string>& words) {
    const CommandLine line = parse_command_line(words, {"--sheet"}, {"--summary"});
    if (line.positional.size() != 1) {
        throw UsageError("inspect takes one FILE");
    }
    const Table table = read_table(line.positional[0], line.option("--sheet"));
    if (line.flag("--summary")) {
        write_summary(table);
    } else {
        write_table_json(stdout, table);
    }
    return 0;
}

const bool registered = register_command("inspect", {"inspect FILE [--sheet NAME] [--summary]", run_inspect});

}  // namespace

}  // namespace loomtide::cli
