#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct inflate_state;

namespace loomtide {

/// Inflates one raw deflate stream (no zlib or gzip wrapper) with ISA-L, pulling its compressed
/// bytes from a source as it needs them: memory is the inflater's state and one input buffer,
/// whatever the stream's size. A damaged stream, or one that ends before its last block, throws
/// ReadFailure.
class EntryInflater {
public:
    /// Up to `capacity` compressed bytes into `out`; 0 when there are no more.
    using CompressedSource = std::function<std::size_t(unsigned char* out, std::size_t capacity)>;

    explicit EntryInflater(CompressedSource source, std::size_t input_bytes = 256 * 1024);
    ~EntryInflater();
    EntryInflater(const EntryInflater&) = delete;
    EntryInflater& operator=(const EntryInflater&) = delete;

    /// Up to `capacity` inflated bytes into `out`; 0 only once the stream's last block ended.
    std::size_t inflate(char* out, std::size_t capacity);

private:
    CompressedSource source_;
    std::unique_ptr<inflate_state> state_;
    std::unique_ptr<unsigned char[]> input_;
    std::size_t input_bytes_;
    bool input_ended_ = false;
};

}  // namespace loomtide
