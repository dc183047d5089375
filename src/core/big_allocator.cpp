#include "core/big_allocator.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace loomtide {

namespace {

std::size_t round_up(std::size_t bytes, std::size_t unit) noexcept {
    return (bytes + unit - 1) / unit * unit;
}

}  // namespace

#if defined(__linux__)

void* allocate_big_bytes(std::size_t bytes) {
    if (bytes < BIG_BLOCK_BYTES) {
        return ::operator new(bytes);
    }
    if (bytes > static_cast<std::size_t>(-1) - 2 * BIG_BLOCK_BYTES) {
        throw std::bad_alloc();
    }
    // Map one huge page more than needed and trim both ends, so the block starts on a 2 MiB
    // boundary and every one of its huge pages lies whole inside it.
    const std::size_t size = round_up(bytes, BIG_BLOCK_BYTES);
    const std::size_t mapped = size + BIG_BLOCK_BYTES;
    void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(region);
    const std::uintptr_t aligned = round_up(start, BIG_BLOCK_BYTES);
    if (aligned > start) {
        munmap(region, aligned - start);
    }
    const std::uintptr_t tail = aligned + size;
    const std::uintptr_t end = start + mapped;
    if (end > tail) {
        munmap(reinterpret_cast<void*>(tail), end - tail);
    }
    auto* block = reinterpret_cast<void*>(aligned);
    // Only whole huge pages that the block's owner asked for: a huge page half used at the end
    // would hold up to 2 MiB of memory for nothing in every column of a wide table. Advice only:
    // without huge pages the block works the same.
    madvise(block, bytes / BIG_BLOCK_BYTES * BIG_BLOCK_BYTES, MADV_HUGEPAGE);
    return block;
}

void deallocate_big_bytes(void* block, std::size_t bytes) noexcept {
    if (!block) {
        return;
    }
    if (bytes < BIG_BLOCK_BYTES) {
        ::operator delete(block);
        return;
    }
    munmap(block, round_up(bytes, BIG_BLOCK_BYTES));
}

#else

void* allocate_big_bytes(std::size_t bytes) {
    return ::operator new(bytes);
}

void deallocate_big_bytes(void* block, std::size_t) noexcept {
    ::operator delete(block);
}

#endif

}  // namespace loomtide
