/*
 * Reads FILE, groups its rows by the value of --column through split_data, and writes the groups
 * either as separate files in a folder or as sheets of one workbook. Exactly one of --files and
 * --sheets must be given. Both savers take the source path and the --overwrite flag, and each
 * returns a count of protected cells. The count of written outputs always goes to stderr, and the
 * protected-cell count only when it is above zero.
 */
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/command_inputs.h"
#include "cli/operation_timer.h"
#include "core/format.h"
#include "file_io/export.h"
#include "file_io/reading.h"
#include "file_io/split_files.h"
#include "templates/split_data.h"

// loomtide-cli split FILE --column NAME (--files FOLDER | --sheets WORKBOOK.xlsx) [--overwrite]:
// one workbook per value of the column, or one workbook with a sheet per value.

namespace loomtide::cli {

namespace {

int run_split(const std::vector<std::string>& words) {
    const CommandLine line =
        parse_command_line(words, {"--column", "--files", "--sheets"}, {"--overwrite", "--report-time"});
    const auto column = line.option("--column");
    const auto folder = line.option("--files");
    const auto workbook = line.option("--sheets");
    // The has_value comparison refuses both targets together as well as neither; only one of
    // --files and --sheets passes.
    if (line.positional.size() != 1 || !column || folder.has_value() == workbook.has_value()) {
        throw UsageError("split takes one FILE, --column and either --files FOLDER or --sheets WORKBOOK.xlsx");
    }
    const std::filesystem::path source = line.positional[0];
    const Table table = read_table(source);
    // Started after reading, so --report-time measures split_data alone.
    const OperationTimer timer;
    const auto groups = split_data(table, *column);
    if (line.flag("--report-time")) {
        timer.report();
    }
    const bool overwrite = line.flag("--overwrite");
    std::int64_t protected_cells = 0;
    if (workbook) {
        protected_cells = save_workbook_sheets(groups, *workbook, source, overwrite);
        print_statistics({count_of(groups.size(), "sheet written", "sheets written")});
    } else {
        protected_cells = save_split_files(groups, *folder, source, overwrite);
        print_statistics({count_of(groups.size(), "file written", "files written")});
    }
    // Zero protected cells prints no line.
    if (protected_cells > 0) {
        print_statistics({count_of(static_cast<std::size_t>(protected_cells), "cell protected", "cells protected")});
    }
    // The status is always 0, because the results are written by the savers and not through
    // emit_table.
    return 0;
}

const bool registered = register_command(
    "split", {"split FILE --column NAME (--files FOLDER | --sheets WORKBOOK.xlsx) [--overwrite]", run_split});

}  // namespace

}  // namespace loomtide::cli
