/*
 * Measures a body's peak memory by forking a child that runs it and reading the child's maximum
 * resident size from wait4. The same figure for a child that runs nothing is then subtracted.
 */
#include "support/peak_memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace loomtide::testing {

namespace {

// The peak resident size of a child running `body`, in bytes.
std::int64_t child_peak(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // Exceptions are swallowed and _exit skips this process's cleanup, so a throwing body
        // still ends the child normally.
        try {
            body();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
        throw std::runtime_error("the measured child did not end normally");
    }
    // ru_maxrss is taken as kilobytes and scaled to bytes.
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace

std::int64_t peak_memory_growth_of(const std::function<void()>& body) {
    const std::int64_t idle = child_peak([] {});
    return child_peak(body) - idle;
}

}  // namespace loomtide::testing
