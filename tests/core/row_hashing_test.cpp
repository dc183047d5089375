/*
 * Checks that whole rows and single cells are grouped by equal values, with groups numbered by
 * their first row, and that match_rows finds, for each probe cell, the first equal cell of a build
 * column. An integer and a real of the same value count as equal, a text that spells a number does
 * not, and missing cells equal each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/row_hashing.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// Row 1 joins row 0 because 1 equals 1.0 and both rows hold x. Row 2 starts a new group because
// the text "1" is no number. Rows 3 and 4 are both missing, and row 5 differs from row 0 in B.
TEST(RowGroups, GroupsEqualRowsInFirstOccurrenceOrder) {
    Table table =
        make_table({{"A", {I(1), R(1.0), T("1"), M(), M(), I(1)}}, {"B", {T("x"), T("x"), T("x"), M(), M(), T("y")}}});
    RowGroups all = group_rows(table, {});
    EXPECT_EQ(all.group_of_row, (BigVector<std::uint32_t>{0, 0, 1, 2, 2, 3}));
    EXPECT_EQ(all.first_row_of_group, (BigVector<std::uint32_t>{0, 2, 3, 5}));
    EXPECT_TRUE(all.is_repeat(1));
    EXPECT_FALSE(all.is_repeat(2));

    // Column A alone holds the number 1, the text "1" and missing, so it has three groups.
    RowGroups by_a = group_cells(*table.column(0));
    EXPECT_EQ(by_a.group_count(), 3u);
}

// The real 7.0 finds row 0 rather than the equal row 3, and the key with no equal cell gives -1.
TEST(RowGroups, MatchRowsFindsTheFirstEqualKey) {
    auto build = make_column({I(7), T("7"), M(), I(7)});
    auto probe = make_column({R(7.0), T("7"), M(), T("8")});
    EXPECT_EQ(match_rows(*build, *probe), (std::vector<std::int64_t>{0, 1, 2, -1}));
}

TEST(RowGroups, TextsStoredOnceAreGroupedLikeTextsStoredPerRow) {
    // The same cells in a column whose pool holds each text once (hashed per pooled text) and in
    // one that stores a text per row, beside numbers that equal each other across kinds.
    const std::vector<std::string> words = {"France", "france", "France ", "", "Spain"};
    ColumnBuilder shared;
    ColumnBuilder per_row;
    std::vector<std::uint32_t> pooled;
    for (const std::string& word : words) {
        pooled.push_back(shared.pool().add(word));
    }
    // The number branch is tested first, so a row where both rules hold (such as row 38) gets the
    // number, not missing.
    for (std::size_t row = 0; row < 1'000; ++row) {
        if (row % 7 == 3) {
            shared.append_integer(2);
            per_row.append_real(2.0);
        } else if (row % 11 == 5) {
            shared.append_missing();
            per_row.append_missing();
        } else {
            shared.append_pooled_text(pooled[row % words.size()]);
            per_row.append_text(words[row % words.size()]);
        }
    }
    const Table one({"k"}, {shared.finish()});
    const Table other({"k"}, {per_row.finish()});
    ASSERT_LT(one.column(0)->pool()->size() * 2, one.row_count());
    const RowGroups by_pool = group_rows(one, {});
    EXPECT_EQ(by_pool.group_count(), words.size() + 2);  // the five texts, the number, missing
    EXPECT_EQ(by_pool.group_of_row, group_rows(other, {}).group_of_row);
}

TEST(RowGroups, ManyDistinctRowsStayDistinct) {
    ColumnBuilder builder;
    // Values wrap at 70,000, so the last 30,000 rows repeat earlier ones and must land in their
    // groups.
    for (int i = 0; i < 100000; ++i) {
        builder.append_integer(i % 70000);
    }
    Table table({"k"}, {builder.finish()});
    EXPECT_EQ(group_rows(table, {}).group_count(), 70000u);
}

}  // namespace
}  // namespace loomtide
