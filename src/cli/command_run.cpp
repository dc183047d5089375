#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "core/errors.h"
#include "core/models.h"
#include "engine/column_check.h"
#include "engine/runner.h"
#include "file_io/reading.h"
#include "storage/workflow_store.h"

// loomtide-cli run AUTOMATION.json INPUT [--sheet NAME] [--name NAME] [--output PATH] [--overwrite]
//   [--time-run]
// Reads INPUT, checks and runs one stored automation over it and prints the result like
// `inspect` (or saves it with --output), then the statistics lines on stderr. AUTOMATION.json holds
// one stored automation or an array of them, as the automation file does; --name picks one from
// an array, which may be left out when the array holds only one. --time-run adds the reading and
// running times on stderr, the run's as "bench-op-seconds: WALL CPU" for the benchmarks.

namespace loomtide::cli {

namespace {

// The automation file is read as the store reads its own, with the same checks and message;
// one stored automation is taken as a list of it.
Workflow choose_automation(const std::filesystem::path& path, const std::optional<std::string>& name) {
    std::vector<Workflow> all = read_workflow_file(path, true);
    if (!name) {
        if (all.empty()) {
            throw UsageError("the automation file holds no automation");
        }
        if (all.size() != 1) {
            throw UsageError("the automation file holds " + std::to_string(all.size()) +
                             " automations; choose one with --name");
        }
        return std::move(all.front());
    }
    for (auto& workflow : all) {
        if (workflow.name == *name) {
            return std::move(workflow);
        }
    }
    throw UsageError("the automation file holds no automation named \"" + *name + "\"");
}

// Wall and CPU seconds since construction.
class Stopwatch {
public:
    Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(std::clock()) {}
    double wall() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(); }
    double cpu() const { return static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC; }

private:
    std::chrono::steady_clock::time_point wall_;
    std::clock_t cpu_;
};

int run_automation(const std::vector<std::string>& words) {
    std::set<std::string> values = OUTPUT_VALUE_OPTIONS;
    values.insert({"--sheet", "--name"});
    std::set<std::string> flags = OUTPUT_FLAG_OPTIONS;
    flags.insert("--time-run");
    const CommandLine line = parse_command_line(words, values, flags);
    if (line.positional.size() != 2) {
        throw UsageError("run takes AUTOMATION.json and INPUT");
    }
    const Workflow workflow = choose_automation(line.positional[0], line.option("--name"));
    const std::filesystem::path input = line.positional[1];

    const Stopwatch reading;
    Table table = read_table(input, line.option("--sheet"));
    const double read_wall = reading.wall();
    const double read_cpu = reading.cpu();

    const Stopwatch running;
    validate_workflow(table, workflow);
    // Handed over: columns a step replaces are let go during the run instead of after it.
    RunResult result = run(std::move(table), workflow);
    const double run_wall = running.wall();
    const double run_cpu = running.cpu();

    const int status = emit_table(result.dataframe, line, input);
    print_statistics(result.statistics);
    if (line.flag("--time-run")) {
        std::fprintf(stderr, "read-seconds: %.6f %.6f\nbench-op-seconds: %.6f %.6f\n", read_wall, read_cpu, run_wall,
                     run_cpu);
    }
    return status;
}

const bool registered = register_command(
    "run", {"run AUTOMATION.json INPUT [--sheet NAME] [--name NAME] [--output PATH] [--overwrite] [--time-run]",
            run_automation});

}  // namespace

}  // namespace loomtide::cli
