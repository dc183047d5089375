#include "core/big_allocator.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>

// Under the address sanitizer big blocks come from plain `new` as well: a block mapped apart is
// invisible to it, so an overflow of a column's array would go unseen.
#if defined(__SANITIZE_ADDRESS__)
#define LOOMTIDE_BIG_BLOCKS_FROM_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOOMTIDE_BIG_BLOCKS_FROM_NEW 1
#endif
#endif

#if defined(__linux__) && !defined(LOOMTIDE_BIG_BLOCKS_FROM_NEW)
#include <sys/mman.h>
#endif

namespace loomtide {

#if defined(__linux__) && !defined(LOOMTIDE_BIG_BLOCKS_FROM_NEW)

namespace {

std::size_t round_up(std::size_t bytes, std::size_t unit) noexcept {
    return (bytes + unit - 1) / unit * unit;
}

void* map_fresh(std::size_t size) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return block;
}

// Freed big blocks, as stretches of mapped memory by address; neighbours are joined, so
// blocks freed side by side serve a bigger block later. Columns are built on two threads while
// reading, hence the lock; big blocks are few, so it is never contended for long.
class BlockCache {
public:
    // A kept stretch of at least `size` bytes (the smallest that fits), or nullptr.
    void* take(std::size_t size) {
        const std::lock_guard lock(mutex_);
        auto best = free_.end();
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if (it->second >= size && (best == free_.end() || it->second < best->second)) {
                best = it;
            }
        }
        if (best == free_.end()) {
            return nullptr;
        }
        const std::uintptr_t start = best->first;
        const std::size_t left = best->second - size;
        free_.erase(best);
        if (left > 0) {
            free_.emplace(start + size, left);
        }
        kept_ -= size;
        return reinterpret_cast<void*>(start);
    }

    // Keeps a freed stretch, or returns false when the cache is full.
    bool keep(void* block, std::size_t size) {
        const std::lock_guard lock(mutex_);
        if (kept_ + size > BIG_BLOCK_CACHE_BYTES) {
            return false;
        }
        auto start = reinterpret_cast<std::uintptr_t>(block);
        auto next = free_.lower_bound(start);
        if (next != free_.begin()) {
            const auto before = std::prev(next);
            if (before->first + before->second == start) {
                start = before->first;
                size += before->second;
                kept_ -= before->second;
                free_.erase(before);
            }
        }
        if (next != free_.end() && start + size == next->first) {
            size += next->second;
            kept_ -= next->second;
            free_.erase(next);
        }
        free_.emplace(start, size);
        kept_ += size;
        return true;
    }

    // Unmaps kept stretches, smallest first, until at least `bytes` are released or none is left.
    void release(std::size_t bytes) noexcept {
        const std::lock_guard lock(mutex_);
        std::size_t released = 0;
        while (released < bytes && !free_.empty()) {
            auto smallest = free_.begin();
            for (auto it = free_.begin(); it != free_.end(); ++it) {
                if (it->second < smallest->second) {
                    smallest = it;
                }
            }
            munmap(reinterpret_cast<void*>(smallest->first), smallest->second);
            released += smallest->second;
            kept_ -= smallest->second;
            free_.erase(smallest);
        }
    }

    std::size_t kept() noexcept {
        const std::lock_guard lock(mutex_);
        return kept_;
    }

private:
    std::mutex mutex_;
    std::map<std::uintptr_t, std::size_t> free_;
    std::size_t kept_ = 0;
};

BlockCache& block_cache() {
    static BlockCache* const cache = new BlockCache();  // never destroyed: blocks may be freed at exit
    return *cache;
}

}  // namespace

void* allocate_big_bytes(std::size_t bytes) {
    if (bytes < BIG_BLOCK_BYTES) {
        return ::operator new(bytes);
    }
    if (bytes > static_cast<std::size_t>(-1) - 2 * BIG_BLOCK_BYTES) {
        throw std::bad_alloc();
    }
    const std::size_t size = round_up(bytes, BIG_BLOCK_BYTES);
    void* block = block_cache().take(size);
    if (block == nullptr) {
        block_cache().release(size);
        block = map_fresh(size);
    }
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
    const std::size_t size = round_up(bytes, BIG_BLOCK_BYTES);
    bool kept = false;
    try {
        kept = block_cache().keep(block, size);
    } catch (...) {
        // No room to note the block down: it goes back to the system.
    }
    if (!kept) {
        munmap(block, size);
    }
}

std::size_t cached_big_bytes() noexcept {
    return block_cache().kept();
}

void release_cached_big_blocks() noexcept {
    block_cache().release(static_cast<std::size_t>(-1));
}

#else

void* allocate_big_bytes(std::size_t bytes) {
    return ::operator new(bytes);
}

void deallocate_big_bytes(void* block, std::size_t) noexcept {
    ::operator delete(block);
}

std::size_t cached_big_bytes() noexcept {
    return 0;
}

void release_cached_big_blocks() noexcept {}

#endif

}  // namespace loomtide
