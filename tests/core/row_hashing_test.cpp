#include <gtest/gtest.h>

#include "core/row_hashing.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

TEST(RowGroups, GroupsEqualRowsInFirstOccurrenceOrder) {
    Table table =
        make_table({{"A", {I(1), R(1.0), T("1"), M(), M(), I(1)}}, {"B", {T("x"), T("x"), T("x"), M(), M(), T("y")}}});
    RowGroups all = group_rows(table, {});
    EXPECT_EQ(all.group_of_row, (std::vector<std::uint32_t>{0, 0, 1, 2, 2, 3}));
    EXPECT_EQ(all.first_row_of_group, (std::vector<std::uint32_t>{0, 2, 3, 5}));
    EXPECT_TRUE(all.is_repeat(1));
    EXPECT_FALSE(all.is_repeat(2));

    RowGroups by_a = group_cells(*table.column(0));
    EXPECT_EQ(by_a.group_count(), 3u);
}

TEST(RowGroups, MatchRowsFindsTheFirstEqualKey) {
    auto build = make_column({I(7), T("7"), M(), I(7)});
    auto probe = make_column({R(7.0), T("7"), M(), T("8")});
    EXPECT_EQ(match_rows(*build, *probe), (std::vector<std::int64_t>{0, 1, 2, -1}));
}

TEST(RowGroups, ManyDistinctRowsStayDistinct) {
    ColumnBuilder builder;
    for (int i = 0; i < 100000; ++i) {
        builder.append_integer(i % 70000);
    }
    Table table({"k"}, {builder.finish()});
    EXPECT_EQ(group_rows(table, {}).group_count(), 70000u);
}

}  // namespace
}  // namespace loomtide
