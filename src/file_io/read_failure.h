#pragma once

#include <stdexcept>

namespace loomtide {

/// A low-level reading failure (a parse error, a damaged part, an undecodable byte). It never
/// reaches the user: reading turns it into the could-not-read message.
class ReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace loomtide
