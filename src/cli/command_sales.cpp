#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/command_inputs.h"
#include "core/format.h"
#include "file_io/reading.h"
#include "templates/sales_report_file.h"
#include "templates/sales_summary.h"

// loomtide-cli sales FILE --quantity Q --price P [--discount D] [--group G]: line totals, or with
// --group the summary per group value, which a workbook shows beside a bar chart of its revenue.

namespace loomtide::cli {

namespace {

int run_sales(const std::vector<std::string>& words) {
    std::set<std::string> values = OUTPUT_VALUE_OPTIONS;
    values.insert({"--quantity", "--price", "--discount", "--group"});
    const CommandLine line = parse_command_line(words, values, OUTPUT_FLAG_OPTIONS);
    const auto quantity = line.option("--quantity");
    const auto price = line.option("--price");
    if (line.positional.size() != 1 || !quantity || !price) {
        throw UsageError("sales takes one FILE, --quantity and --price");
    }
    const Table table = read_table(line.positional[0]);
    const std::string group = line.option("--group").value_or("");
    const Table result = sales_summary(table, *quantity, *price, line.option("--discount").value_or(""), group);
    print_statistics({group.empty() ? count_of(result.row_count(), "row with totals", "rows with totals")
                                    : count_of(result.row_count(), "group summarized", "groups summarized")});
    // A summary per group saved as a workbook carries its revenue chart.
    return emit_table(result, line, std::filesystem::path(line.positional[0]), sales_report_chart(result, group));
}

const bool registered = register_command(
    "sales", {"sales FILE --quantity Q --price P [--discount D] [--group G] [--output PATH] [--overwrite]", run_sales});

}  // namespace

}  // namespace loomtide::cli
