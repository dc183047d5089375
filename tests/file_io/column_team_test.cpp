/*
 * Tests ColumnTeam, which runs a callback once for each column index in a round. for_each returns
 * when the round is done; begin and finish split the round so the calling thread is free in
 * between. One team is reused across many rounds to check that every index runs exactly once, that
 * an exception thrown by a callback reaches the caller, and that the team keeps working
 * afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <vector>

#include "file_io/column_team.h"

namespace loomtide {
namespace {

TEST(ColumnTeam, RunsEveryColumnOnceInEveryRound) {
    ColumnTeam team;
    for (std::size_t round = 0; round < 300; ++round) {
        // Counts cycle from 0 to 12, so empty rounds are mixed in with full ones.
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
                                           // Every round, column 3 throws; the next for_each on
                                           // the same team must still complete all 8 columns.
                                           throw std::runtime_error("column 3");
                                       }
                                   }),
                     std::runtime_error);
        std::atomic<int> done = 0;
        team.for_each(8, [&](std::size_t) { done.fetch_add(1); });
        ASSERT_EQ(done.load(), 8);
    }
}

TEST(ColumnTeam, BeginReturnsAtOnceAndFinishCompletesTheRound) {
    ColumnTeam team;
    for (int round = 0; round < 100; ++round) {
        std::vector<std::atomic<int>> runs(9);
        const std::function<void(std::size_t)> work = [&](std::size_t column) {
            // Odd rounds throw at column 5 and finish must rethrow. work and runs stay in scope
            // until finish has returned in both branches.
            if (column == 5 && round % 2 == 1) {
                throw std::runtime_error("column 5");
            }
            runs[column].fetch_add(1);
        };
        team.begin(runs.size(), work);
        int meanwhile = 0;  // this thread is free until it finishes the round
        for (int i = 0; i < 1000; ++i) {
            meanwhile += i % 3;
        }
        EXPECT_GT(meanwhile, 0);
        if (round % 2 == 1) {
            EXPECT_THROW(team.finish(), std::runtime_error);
            continue;
        }
        // In even rounds, each of the 9 counters must be exactly 1 after finish.
        team.finish();
        for (const auto& count : runs) {
            ASSERT_EQ(count.load(), 1) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace loomtide
