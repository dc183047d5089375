#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/big_allocator.h"
#include "core/table.h"
#include "core/text_interner.h"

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

}  // namespace
}  // namespace loomtide
