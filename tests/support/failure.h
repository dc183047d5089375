#pragma once

#include <functional>
#include <string>

namespace loomtide::testing {

/// What failure_message gives when the body raised nothing.
inline const std::string NO_FAILURE = "(no error)";

/// The message of the `Error` that `body` raises, or NO_FAILURE; any other exception escapes
/// and fails the test.
template <typename Error>
std::string failure_message(const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& error) {
        return error.what();
    }
    return NO_FAILURE;
}

}  // namespace loomtide::testing
