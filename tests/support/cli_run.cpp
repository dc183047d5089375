/*
 * Runs the CLI built at LOOMTIDE_CLI_PATH through the shell with each word single-quoted. It reads
 * standard output from the pipe and standard error from stderr.txt in the given folder, then
 * returns both with the exit status.
 */
#include "support/cli_run.h"

#include <sys/wait.h>
#include <cstdio>

namespace loomtide::testing {

namespace {

// One word for the shell, whatever it holds.
std::string quoted(const std::string& word) {
    // Wraps the word in single quotes and turns each quote inside into '\'' so the shell reads it
    // literally: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char ch : word) {
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return out + "'";
}

}  // namespace

CliRun run_cli(const TempDir& dir, const std::vector<std::string>& words) {
    std::string command = quoted(LOOMTIDE_CLI_PATH);
    for (const auto& word : words) {
        command += " " + quoted(word);
    }
    const auto err_path = dir / "stderr.txt";
    command += " 2>" + quoted(err_path.string());
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    // If the shell cannot be started, the result keeps status -1 and empty outputs.
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, got);
    }
    const int status = pclose(pipe);
    // A run ended by a signal reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = read_file(err_path);
    return run;
}

}  // namespace loomtide::testing
