#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace loomtide {

/// Blocks of this many bytes and more are mapped on their own.
inline constexpr std::size_t BIG_BLOCK_BYTES = std::size_t{2} << 20;

/// Freed big blocks kept for reuse, at most this many bytes in all.
inline constexpr std::size_t BIG_BLOCK_CACHE_BYTES = std::size_t{256} << 20;

/// Memory for `bytes` bytes. A big block is mapped apart, in whole 2 MiB, so that freed blocks
/// fit one another again; smaller blocks come from the heap. Big blocks are not marked for
/// transparent huge pages: on virtual machines that hand freed memory back to their host, a huge
/// page is nearly always fresh host memory and costs several times the page faults it saves
/// (measured reading a million-row workbook: 0.1 s more in the median, and as much as 0.4 s).
/// A freed big block is kept (up to BIG_BLOCK_CACHE_BYTES) and handed out again, whole or in
/// part, before anything new is mapped: a step that builds a table right after the previous
/// step's table was dropped then writes into memory the process already has, instead of
/// faulting in and zeroing fresh pages. Memory that is mapped anew first releases as much of
/// the kept memory, so keeping it never raises the process's peak.
/// Under the address sanitizer every block comes from the heap and nothing is kept, so the
/// sanitizer sees an overflow of a big array where it happens.
/// Throws std::bad_alloc when no memory is left.
void* allocate_big_bytes(std::size_t bytes);
/// Gives back a block of `allocate_big_bytes` with the same size.
void deallocate_big_bytes(void* block, std::size_t bytes) noexcept;
/// Bytes of freed big blocks kept for reuse.
std::size_t cached_big_bytes() noexcept;
/// Returns every kept block to the system, for when a large table has been let go.
void release_cached_big_blocks() noexcept;

/// The allocator of the large arrays behind columns, text pools and the row-sized working arrays
/// of the steps. Growing a vector leaves new
/// elements of plain types uninitialised (default-initialised, not zeroed): the arrays are
/// always written in full right after, and zeroing them first would touch every fresh page
/// twice.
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
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const BigAllocator<U>&) const noexcept {
        return true;
    }
};

/// A vector in big blocks; its elements start uninitialised when it is sized without a value.
template <class T>
using BigVector = std::vector<T, BigAllocator<T>>;

}  // namespace loomtide
