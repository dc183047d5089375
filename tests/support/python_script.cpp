/*
 * Saves the script as script.py in the folder and runs it with the interpreter named by
 * LOOMTIDE_PYTHON, passing the file's path as its argument. Standard error is merged into the
 * output, and everything printed is returned; the exit status is discarded.
 */
#include "support/python_script.h"

#include <cstdio>

namespace loomtide::testing {

std::string run_python_script(const std::string& script, const std::filesystem::path& file, const TempDir& dir) {
    write_file(dir / "script.py", script);
    const std::string command =
        std::string(LOOMTIDE_PYTHON) + " " + (dir / "script.py").string() + " " + file.string() + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    if (!pipe) {
        return "<python could not be started>";
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, got);
    }
    ::pclose(pipe);
    return out;
}

}  // namespace loomtide::testing
