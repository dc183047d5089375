#pragma once

#include <cstdint>
#include <functional>

namespace loomtide::testing {

/// How much more memory, in bytes, a process reaches at its peak while running `body` than one
/// that runs nothing: `body` runs in a child process (so the figure is its own, whatever this
/// process holds), and an exception it throws ends the child normally.
std::int64_t peak_memory_growth_of(const std::function<void()>& body);

}  // namespace loomtide::testing
