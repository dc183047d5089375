#pragma once

#include <cstddef>
#include <cstdint>

namespace loomtide {

/// A stream of bytes read in bounded pieces.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Up to `capacity` bytes into `out`; 0 only at the end of the stream. Failures throw.
    virtual std::size_t read(char* out, std::size_t capacity) = 0;
};

/// Another source, counting the bytes it has delivered: what a reader may size its memory by,
/// where sizes that a file declares are not to be trusted.
class CountedSource : public ByteSource {
public:
    explicit CountedSource(ByteSource& inner) : inner_(inner) {}
    std::size_t read(char* out, std::size_t capacity) override {
        const std::size_t got = inner_.read(out, capacity);
        delivered_ += got;
        return got;
    }
    std::uint64_t delivered() const noexcept { return delivered_; }

private:
    ByteSource& inner_;
    std::uint64_t delivered_ = 0;
};

}  // namespace loomtide
