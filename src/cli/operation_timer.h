#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>

// "--report-time": the time of a command's operation alone, without reading and printing, on
// stderr as "bench-op-seconds: WALL CPU", the line the benchmark harness looks for.
namespace loomtide::cli {

class OperationTimer {
public:
    OperationTimer() : wall_(std::chrono::steady_clock::now()), cpu_(std::clock()) {}
    void report() const {
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_;
        const double cpu = static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC;
        std::fprintf(stderr, "bench-op-seconds: %.6f %.6f\n", wall.count(), cpu);
    }

private:
    std::chrono::steady_clock::time_point wall_;
    std::clock_t cpu_;
};

}  // namespace loomtide::cli
