#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "core/logging_setup.h"

// loomtide-cli: the program's operations without a window, for scripts, tests and benchmarks.
// Each command lives in its own file and registers itself.

namespace {

void print_usage(std::FILE* out) {
    std::fprintf(out, "usage: loomtide-cli COMMAND [ARGS]\n       loomtide-cli --version\n\ncommands:\n");
    for (const auto& [name, command] : loomtide::cli::commands()) {
        std::fprintf(out, "  %s\n", command.usage.c_str());
    }
}

int run_command_line(const std::vector<std::string>& words) {
    if (words.size() == 1 && words[0] == "--version") {
        std::printf("%s\n", loomtide::DISPLAY_VERSION);
        return 0;
    }
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        print_usage(stdout);
        return 0;
    }
    if (words.empty()) {
        print_usage(stderr);
        return 2;
    }
    const auto& all = loomtide::cli::commands();
    const auto found = all.find(words[0]);
    if (found == all.end()) {
        std::fprintf(stderr, "unknown command: %s\n", words[0].c_str());
        print_usage(stderr);
        return 2;
    }
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    return loomtide::cli::run_guarded([&] { return found->second.run(rest); });
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    // What is still buffered is written here: a full disk or a closed pipe is never a success.
    return loomtide::cli::finish_output(run_command_line(words));
}
