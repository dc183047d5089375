#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/big_allocator.h"
#include "core/byte_hash.h"
#include "core/table.h"
#include "core/text_interner.h"

#if defined(__SANITIZE_ADDRESS__)
#define LOOMTIDE_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOOMTIDE_TEST_UNDER_ASAN 1
#endif
#endif
#ifdef LOOMTIDE_TEST_UNDER_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace loomtide {
namespace {

TEST(TextInterner, StoresEachDistinctTextOnceThroughManyGrowths) {
    StringPool pool;
    TextInterner interner(pool);
    std::vector<std::uint32_t> first(5'000);
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < first.size(); ++i) {
            const std::string text = "value " + std::to_string(i);
            const std::uint32_t index = interner.add(text);
            if (round == 0) {
                first[i] = index;
            }
            ASSERT_EQ(index, first[i]) << text;
            ASSERT_EQ(pool.get(index), text);
        }
    }
    EXPECT_EQ(pool.size(), first.size());
    EXPECT_EQ(interner.distinct(), first.size());
    // Texts that differ only in length or in a byte beyond the first eight stay apart.
    EXPECT_NE(interner.add(""), interner.add(std::string(1, '\0')));
    EXPECT_NE(interner.add("abcdefgh-1"), interner.add("abcdefgh-2"));
}

TEST(TextInterner, TellsTextsApartByEveryByteAtEveryLength) {
    // Lengths around each word boundary, up to the longest kept in a slot and beyond it.
    StringPool pool;
    TextInterner interner(pool);
    for (const std::size_t size : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 65, 65'534, 65'535, 70'000}) {
        std::string text(size, 'a');
        const std::uint32_t plain = interner.add(text);
        for (const std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
            std::string changed = text;
            changed[at] = 'b';
            const std::uint32_t other = interner.add(changed);
            ASSERT_NE(other, plain) << size << " " << at;
            ASSERT_EQ(interner.add(std::string(changed)), other) << size << " " << at;
        }
        ASSERT_EQ(interner.add(text), plain) << size;
        ASSERT_EQ(pool.get(plain), text);
    }
}

TEST(HashBytes, HashesTheTailAsAZeroPaddedWord) {
    // The tail is loaded in pieces; its value must be that of its bytes copied into a zeroed
    // word, which the hashes of the tables already built rest on.
    const auto plain_hash = [](std::string_view bytes) {
        std::uint64_t h = 0xcbf29ce484222325ULL ^ bytes.size();
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            h = (h ^ word) * 0x100000001b3ULL;
            h ^= h >> 29;
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
        return mix_hash((h ^ tail) * 0x100000001b3ULL);
    };
    const std::string bytes = "0123456789abcdefghijklmnopqrstu\xff\x80\x01 end";
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        // A block of exactly its size, so that the address sanitizer sees a read past its end.
        const auto block = std::make_unique<char[]>(size);
        std::memcpy(block.get(), bytes.data(), size);
        const std::string_view text(block.get(), size);
        EXPECT_EQ(hash_bytes(text), plain_hash(text)) << size;
        EXPECT_TRUE(same_bytes(block.get(), bytes.data(), size)) << size;
        if (size > 0) {
            block[size - 1] ^= 1;
            EXPECT_FALSE(same_bytes(block.get(), bytes.data(), size)) << size;
        }
    }
}

TEST(TextInterner, AfterClearingStoresTextsAnewWithoutLosingEarlierOnes) {
    StringPool pool;
    TextInterner interner(pool);
    const std::uint32_t before = interner.add("Germany");
    interner.clear();
    const std::uint32_t after = interner.add("Germany");
    EXPECT_NE(before, after);
    EXPECT_EQ(pool.get(before), "Germany");
    EXPECT_EQ(pool.get(after), "Germany");
    EXPECT_EQ(interner.add("Germany"), after);
}

TEST(RepeatedTexts, StoresRepeatsOnceUntilTheTextsProveToHardlyRepeat) {
    // A column of a few values repeated many times stays interned.
    StringPool few_pool;
    RepeatedTexts few(few_pool);
    for (int i = 0; i < 100'000; ++i) {
        few.add("country " + std::to_string(i % 1'000));
    }
    EXPECT_TRUE(few.interning());
    EXPECT_EQ(few_pool.size(), 1'000u);

    // Texts that hardly repeat: judged once more than 4,096 distinct ones are over half of all.
    StringPool unique_pool;
    RepeatedTexts unique(unique_pool);
    std::uint32_t last = 0;
    for (std::size_t i = 0; i <= RepeatedTexts::DISTINCT_BEFORE_JUDGING; ++i) {
        last = unique.add("name " + std::to_string(i));
        ASSERT_TRUE(unique.interning() || i == RepeatedTexts::DISTINCT_BEFORE_JUDGING) << i;
    }
    EXPECT_FALSE(unique.interning());
    EXPECT_EQ(unique_pool.get(last), "name 4096");
    // From then on every text is stored as it comes, repeats included.
    const std::uint32_t first = unique.add("again");
    EXPECT_NE(unique.add("again"), first);
    EXPECT_EQ(unique_pool.get(first), "again");
}

TEST(BigAllocator, HandsOutBlocksThatHoldTheirContentAcrossGrowth) {
    // Sizes on both sides of the big-block threshold, and a vector that grows through it.
    std::vector<std::uint64_t, BigAllocator<std::uint64_t>> values;
    for (std::uint64_t i = 0; i < 3 * BIG_BLOCK_BYTES / sizeof(std::uint64_t); ++i) {
        values.push_back(i * 7);
    }
    for (std::uint64_t i = 0; i < values.size(); i += 4'099) {
        ASSERT_EQ(values[i], i * 7);
    }
    EXPECT_EQ(values.back(), (values.size() - 1) * 7);
    std::vector<char, BigAllocator<char>> small(100, 'x');
    EXPECT_EQ(small[99], 'x');
}

#if defined(__linux__) && !defined(LOOMTIDE_TEST_UNDER_ASAN)  // where big blocks are mapped apart and kept
TEST(BigAllocator, FreedBlocksAreHandedOutAgainWholeOrInPartAndReleasedOnRequest) {
    release_cached_big_blocks();
    ASSERT_EQ(cached_big_bytes(), 0u);
    auto* first = static_cast<char*>(allocate_big_bytes(3 * BIG_BLOCK_BYTES));
    first[3 * BIG_BLOCK_BYTES - 1] = 'x';
    deallocate_big_bytes(first, 3 * BIG_BLOCK_BYTES);
    EXPECT_EQ(cached_big_bytes(), 3 * BIG_BLOCK_BYTES);

    // A smaller block takes the front of the kept one; the rest stays kept.
    auto* part = static_cast<char*>(allocate_big_bytes(BIG_BLOCK_BYTES + 1));
    EXPECT_EQ(part, first);
    EXPECT_EQ(cached_big_bytes(), BIG_BLOCK_BYTES);
    part[BIG_BLOCK_BYTES] = 'y';
    deallocate_big_bytes(part, BIG_BLOCK_BYTES + 1);

    // Given back side by side, the two parts serve the whole size again.
    auto* whole = static_cast<char*>(allocate_big_bytes(3 * BIG_BLOCK_BYTES));
    EXPECT_EQ(whole, first);
    EXPECT_EQ(cached_big_bytes(), 0u);
    deallocate_big_bytes(whole, 3 * BIG_BLOCK_BYTES);

    // Never more than the cache's bound is kept.
    const std::size_t beyond = BIG_BLOCK_CACHE_BYTES + BIG_BLOCK_BYTES;
    void* huge = allocate_big_bytes(beyond);
    EXPECT_EQ(cached_big_bytes(), 0u);  // mapping anew released what was kept
    deallocate_big_bytes(huge, beyond);
    EXPECT_EQ(cached_big_bytes(), 0u);

    void* again = allocate_big_bytes(BIG_BLOCK_BYTES);
    deallocate_big_bytes(again, BIG_BLOCK_BYTES);
    EXPECT_EQ(cached_big_bytes(), BIG_BLOCK_BYTES);
    release_cached_big_blocks();
    EXPECT_EQ(cached_big_bytes(), 0u);
}
#endif

#ifdef LOOMTIDE_TEST_UNDER_ASAN
TEST(BigAllocator, BigBlocksAreWatchedByTheAddressSanitizer) {
    // The byte past a block's end is poisoned, so an overflow is reported where it happens.
    for (const std::size_t bytes : {std::size_t{100}, BIG_BLOCK_BYTES, 3 * BIG_BLOCK_BYTES + 5}) {
        auto* block = static_cast<char*>(allocate_big_bytes(bytes));
        EXPECT_FALSE(__asan_address_is_poisoned(block + bytes - 1)) << bytes;
        EXPECT_TRUE(__asan_address_is_poisoned(block + bytes)) << bytes;
        deallocate_big_bytes(block, bytes);
    }
}
#endif

}  // namespace
}  // namespace loomtide
