#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/big_allocator.h"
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
