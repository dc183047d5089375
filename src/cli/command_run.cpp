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
#include "engine/column_mapping.h"
#include "engine/runner.h"
#include "file_io/reading.h"
#include "storage/workflow_store.h"

// loomtide-cli run AUTOMATION.json INPUT [--sheet NAME] [--name NAME] [--map OLD=NEW ...] [--update]
//   [--output PATH] [--overwrite] [--time-run]
// Reads INPUT, checks and runs one stored automation over it and prints the result like
// `inspect` (or saves it with --output), then the statistics lines on stderr. AUTOMATION.json holds
// one stored automation or an array of them, as the automation file does; --name picks one from
// an array, which may be left out when the array holds only one. Each --map makes the automation
// read the file's column NEW wherever it read OLD (split at the first "="), for a file whose
// columns were renamed; --update then writes the automation so matched back to AUTOMATION.json
// once the result is delivered, merged into the file as it is then, atomically and in the
// automation file's form (an array). --time-run adds the reading and running times on stderr,
// the run's as "bench-op-seconds: WALL CPU" for the benchmarks.

namespace loomtide::cli {

namespace {

// Every automation of the file and the position of the one to run.
struct Chosen {
    std::vector<Workflow> all;
    std::size_t index = 0;
};

// The automation file is read as the store reads its own, with the same checks and message;
// one stored automation is taken as a list of it.
Chosen choose_automation(const std::filesystem::path& path, const std::optional<std::string>& name) {
    Chosen chosen{read_workflow_file(path, true), 0};
    if (!name) {
        if (chosen.all.empty()) {
            throw UsageError("the automation file holds no automation");
        }
        if (chosen.all.size() != 1) {
            throw UsageError("the automation file holds " + std::to_string(chosen.all.size()) +
                             " automations; choose one with --name");
        }
        return chosen;
    }
    for (; chosen.index < chosen.all.size(); ++chosen.index) {
        if (chosen.all[chosen.index].name == *name) {
            return chosen;
        }
    }
    throw UsageError("the automation file holds no automation named \"" + *name + "\"");
}

// Each --map OLD=NEW, split at the first "=".
ColumnMapping parse_mapping(const std::vector<std::string>& values) {
    ColumnMapping mapping;
    for (const std::string& value : values) {
        const std::size_t equals = value.find('=');
        if (equals == std::string::npos || equals == 0) {
            throw UsageError("--map takes OLD=NEW: the automation's column, then the file's");
        }
        std::string from = value.substr(0, equals);
        if (!mapping.emplace(from, value.substr(equals + 1)).second) {
            throw UsageError("--map gives the column \"" + from + "\" twice");
        }
    }
    return mapping;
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
    flags.insert({"--time-run", "--update"});
    const CommandLine line = parse_command_line(words, values, flags, {"--map"});
    if (line.positional.size() != 2) {
        throw UsageError("run takes AUTOMATION.json and INPUT");
    }
    const ColumnMapping mapping = parse_mapping(line.values("--map"));
    if (line.flag("--update") && mapping.empty()) {
        throw UsageError("--update needs at least one --map");
    }
    const std::filesystem::path automation_file = line.positional[0];
    const Chosen chosen = choose_automation(automation_file, line.option("--name"));
    const std::filesystem::path input = line.positional[1];

    const Stopwatch reading;
    Table table = read_table(input, line.option("--sheet"));
    const double read_wall = reading.wall();
    const double read_cpu = reading.cpu();

    // A mapping is refused before anything runs when it names a column the automation does not
    // read or one the file lacks.
    Workflow workflow = chosen.all[chosen.index];
    if (!mapping.empty()) {
        check_column_mapping(workflow, mapping, table.names());
        workflow = rename_column_references(workflow, mapping);
    }

    const Stopwatch running;
    validate_workflow(table, workflow);
    // Handed over: columns a step replaces are let go during the run instead of after it.
    RunResult result = run(std::move(table), workflow);
    const double run_wall = running.wall();
    const double run_cpu = running.cpu();

    const int status = emit_table(result.dataframe, line, input);
    // Only a run whose result was delivered updates the automation, so a result that could not
    // be saved leaves the automation as it was. The update is merged into the file as it is now:
    // what a window or another run changed since it was read stays, and an automation changed
    // in the meantime is not overwritten.
    if (line.flag("--update")) {
        apply_to_workflow_file(automation_file, WorkflowChange::replace(chosen.all[chosen.index], std::move(workflow)));
    }
    print_statistics(result.statistics);
    if (line.flag("--time-run")) {
        std::fprintf(stderr, "read-seconds: %.6f %.6f\nbench-op-seconds: %.6f %.6f\n", read_wall, read_cpu, run_wall,
                     run_cpu);
    }
    return status;
}

const bool registered = register_command(
    "run", {"run AUTOMATION.json INPUT [--sheet NAME] [--name NAME] [--map OLD=NEW ...] [--update] [--output PATH] "
            "[--overwrite] [--time-run]",
            run_automation});

}  // namespace

}  // namespace loomtide::cli
