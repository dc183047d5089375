#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "file_io/column_team.h"

namespace loomtide {
namespace {

TEST(ColumnTeam, RunsEveryColumnOnceInEveryRound) {
    ColumnTeam team;
    for (std::size_t round = 0; round < 300; ++round) {
        const std::size_t count = round % 13;
        std::vector<std::atomic<int>> runs(count);
        team.for_each(count, [&](std::size_t column) { runs[column].fetch_add(1); });
        for (std::size_t column = 0; column < count; ++column) {
            ASSERT_EQ(runs[column].load(), 1) << "round " << round << ", column " << column;
        }
    }
}

TEST(ColumnTeam, PassesOnTheFirstFailureAndStaysUsable) {
    ColumnTeam team;
    for (int round = 0; round < 50; ++round) {
        EXPECT_THROW(team.for_each(8,
                                   [](std::size_t column) {
                                       if (column == 3) {
                                           throw std::runtime_error("column 3");
                                       }
                                   }),
                     std::runtime_error);
        std::atomic<int> done = 0;
        team.for_each(8, [&](std::size_t) { done.fetch_add(1); });
        ASSERT_EQ(done.load(), 8);
    }
}

}  // namespace
}  // namespace loomtide
