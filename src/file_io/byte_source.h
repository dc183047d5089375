#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace loomtide {

/// Bytes a source lends where it holds them: `size` new ones, after the reader's kept bytes.
struct LentBytes {
    const char* kept;  // where the kept bytes now lie, the new ones right after them
    std::size_t size;  // 0 only at the end of the stream
};

/// A stream of bytes read in bounded pieces.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Up to `capacity` bytes into `out`; 0 only at the end of the stream. Failures throw.
    virtual std::size_t read(char* out, std::size_t capacity) = 0;
    /// The bytes `read` would give for `capacity`, lent where the source holds them rather than
    /// copied, right after the `kept_size` bytes at `kept`: the last ones the reader was given
    /// that it still needs. The source leaves those where they are when its own follow them
    /// there, or else moves them in front of its own; the reader finds them where the answer
    /// says. All stay valid until the next call. Nothing when the source cannot place its
    /// bytes so, and nothing has then changed: the reader reads them instead.
    virtual std::optional<LentBytes> lend(const char* kept, std::size_t kept_size, std::size_t capacity) {
        (void)kept;
        (void)kept_size;
        (void)capacity;
        return std::nullopt;
    }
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
    std::optional<LentBytes> lend(const char* kept, std::size_t kept_size, std::size_t capacity) override {
        std::optional<LentBytes> lent = inner_.lend(kept, kept_size, capacity);
        if (lent) {
            delivered_ += lent->size;
        }
        return lent;
    }
    std::uint64_t delivered() const noexcept { return delivered_; }

private:
    ByteSource& inner_;
    std::uint64_t delivered_ = 0;
};

}  // namespace loomtide
