#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace loomtide {

// Texts are hashed and compared a word at a time, inline: the readers pool every text cell they
// read, and for texts of a few dozen bytes a call to the C library for the last few bytes costs
// more than the work itself.

/// The eight bytes at `at`, in the machine's order.
inline std::uint64_t load_word(const char* at) noexcept {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

/// The `count` bytes at `at` (between one and two `Half`s) as the low bytes of a word: two
/// loads that overlap, the overlap holding the same bytes in both. Little-endian machines only.
template <class Half>
std::uint64_t overlapping_loads(const char* at, std::size_t count) noexcept {
    Half low;
    Half high;
    std::memcpy(&low, at, sizeof low);
    std::memcpy(&high, at + count - sizeof high, sizeof high);
    return low | (static_cast<std::uint64_t>(high) << (8 * (count - sizeof high)));
}

/// The `count` (< 8) bytes at `at` as the low bytes of a word, the rest zero: the value a copy
/// of those bytes into a zeroed word holds. Reads no byte outside them.
inline std::uint64_t load_short(const char* at, std::size_t count) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, count);
        return word;
    }
    if (count >= 4) {
        return overlapping_loads<std::uint32_t>(at, count);
    }
    if (count >= 2) {
        return overlapping_loads<std::uint16_t>(at, count);
    }
    return count == 1 ? static_cast<unsigned char>(*at) : 0;
}

/// Spreads every input bit over the whole word.
inline std::uint64_t mix_hash(std::uint64_t x) noexcept {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

/// A fast hash of bytes, for hash tables: FNV-1a over 8-byte words, then mixed.
inline std::uint64_t hash_bytes(std::string_view bytes) noexcept {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    std::uint64_t h = 0xcbf29ce484222325ULL ^ left;
    if (left < 8) {
        h = (h ^ load_short(at, left)) * 0x100000001b3ULL;
        return mix_hash(h);
    }
    const char* const end = at + left;
    for (; left >= 8; at += 8, left -= 8) {
        h = (h ^ load_word(at)) * 0x100000001b3ULL;
        h ^= h >> 29;
    }
    // The tail's bytes are the high ones of the word that ends the text; shifting them down
    // in two steps gives zero for an empty tail without a branch on its length.
    std::uint64_t tail = load_word(end - 8);
    if constexpr (std::endian::native == std::endian::little) {
        tail = (tail >> (63 - 8 * left)) >> 1;
    } else {
        tail = load_short(at, left);
    }
    h = (h ^ tail) * 0x100000001b3ULL;
    return mix_hash(h);
}

/// Whether `a` and `b`, both `size` bytes long, hold the same bytes.
inline bool same_bytes(const char* a, const char* b, std::size_t size) noexcept {
    if (size < 8) {
        return load_short(a, size) == load_short(b, size);
    }
    if (size > 64) {
        return std::memcmp(a, b, size) == 0;
    }
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        if (load_word(a + at) != load_word(b + at)) {
            return false;
        }
    }
    // The last word may overlap the one before; it ends exactly at the end.
    return load_word(a + size - 8) == load_word(b + size - 8);
}

}  // namespace loomtide
