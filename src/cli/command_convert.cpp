#include <time.h>

#include <cstdio>
#include <string>

#include "cli/cli_common.h"
#include "file_io/reading.h"

// loomtide-cli convert INPUT --output OUT [--sheet NAME] [--overwrite] [--timing]: reads a
// spreadsheet and saves it again through the safe export, as .csv or .xlsx by the output's
// extension. --timing reports the wall and CPU seconds of the save alone on stderr
// ("bench-op-seconds: WALL CPU"), for the benchmarks.

namespace loomtide::cli {

namespace {

double clock_seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int run_convert(const std::vector<std::string>& words) {
    const CommandLine line = parse_command_line(words, {"--sheet", "--output"}, {"--overwrite", "--timing"});
    if (line.positional.size() != 1 || !line.option("--output")) {
        throw UsageError("convert takes one INPUT and --output OUT");
    }
    const std::filesystem::path input = line.positional[0];
    const Table table = read_table(input, line.option("--sheet"));
    const double wall = clock_seconds(CLOCK_MONOTONIC);
    const double cpu = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const int status = emit_table(table, line, input);
    if (line.flag("--timing")) {
        std::fprintf(stderr, "bench-op-seconds: %.6f %.6f\n", clock_seconds(CLOCK_MONOTONIC) - wall,
                     clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu);
    }
    return status;
}

const bool registered =
    register_command("convert", {"convert INPUT --output OUT [--sheet NAME] [--overwrite] [--timing]", run_convert});

}  // namespace

}  // namespace loomtide::cli
