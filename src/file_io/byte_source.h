#pragma once

#include <cstddef>

namespace loomtide {

/// A stream of bytes read in bounded pieces.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Up to `capacity` bytes into `out`; 0 only at the end of the stream. Failures throw.
    virtual std::size_t read(char* out, std::size_t capacity) = 0;
};

}  // namespace loomtide
