#pragma once

#include <cstddef>
#include <new>

namespace loomtide {

/// Blocks of this many bytes and more are mapped on their own.
inline constexpr std::size_t BIG_BLOCK_BYTES = std::size_t{2} << 20;

/// Memory for `bytes` bytes. A big block is mapped apart, aligned to 2 MiB, and its whole 2 MiB
/// stretches are marked for transparent huge pages where the system offers them: filling a
/// million-row column then costs one page fault per 2 MiB instead of one per 4 KiB. Smaller
/// blocks come from the heap.
/// Throws std::bad_alloc when no memory is left.
void* allocate_big_bytes(std::size_t bytes);
/// Gives back a block of `allocate_big_bytes` with the same size.
void deallocate_big_bytes(void* block, std::size_t bytes) noexcept;

/// The allocator of the large arrays behind columns and text pools.
template <class T>
struct BigAllocator {
    using value_type = T;

    BigAllocator() noexcept = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(allocate_big_bytes(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { deallocate_big_bytes(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const BigAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace loomtide
