#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runner.h"
#include "support/table_builder.h"
#include "support/workflow_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
using Texts = std::vector<std::string>;

struct SortCase {
    std::vector<Cell> dates;  // the column "Date" of rows a, b, c...
    Texts ascending;          // the rows in ascending order
    Texts lines;              // the statistics of the ascending sort
};

TEST(SortByDate, ATextColumnThatReadsWhollyAsDatesSortsByThoseDates) {
    const std::vector<SortCase> cases = {
        // Day-first, with a missing cell last and equal dates in table order.
        {{T("15/03/2024"), T("01/02/2024"), M(), T("31/01/2023"), T("1.2.2024")},
         {"d", "b", "e", "a", "c"},
         {"Sorted by Date ascending (as dates)", "Dates in \"Date\" read as day/month/year"}},
        {{T("03/15/2024"), T("02/01/2024 17:05"), T("01/31/2023"), T("02/01/2024")},
         {"c", "d", "b", "a"},
         {"Sorted by Date ascending (as dates)", "Dates in \"Date\" read as month/day/year"}},
        {{T("15 mars 2024"), T("Feb 1, 2024"), T("2023-12-31")},
         {"c", "b", "a"},
         {"Sorted by Date ascending (as dates)"}},
        // ISO cells first, then one that is not: all by date.
        {{T("2024-03-15"), T("2024-3-1"), T("15/02/2024")},
         {"c", "b", "a"},
         {"Sorted by Date ascending (as dates)", "Dates in \"Date\" read as day/month/year"}},
        // ISO dates sort by their text, as they always have.
        {{T("2024-03-15"), T("2024-3-1"), T("2023-12-31")}, {"c", "a", "b"}, {"Sorted by Date ascending"}},
        // A value that is no date, or numeric dates contradicting each other: by text.
        {{T("15/03/2024"), T("01/02/2024"), T("soon")}, {"b", "a", "c"}, {"Sorted by Date ascending"}},
        {{T("15/03/2024"), T("03/15/2024"), T("01/02/2024")}, {"c", "b", "a"}, {"Sorted by Date ascending"}},
        {{T("15/03/2024"), I(5)}, {"b", "a"}, {"Sorted by Date ascending"}},
    };
    for (const auto& c : cases) {
        Texts ids;
        for (std::size_t row = 0; row < c.dates.size(); ++row) {
            ids.push_back(std::string(1, static_cast<char>('a' + row)));
        }
        std::vector<Cell> id_cells;
        for (const auto& id : ids) {
            id_cells.push_back(T(id));
        }
        const Table table = make_table({{"id", id_cells}, {"Date", c.dates}});
        const RunResult up = run(table, steps({step("sort", R"({"column": "Date"})")}));
        EXPECT_EQ(column_texts(up.dataframe, "id"), c.ascending) << c.lines.front();
        EXPECT_EQ(up.statistics, c.lines);
    }
}

TEST(SortByDate, DescendingKeepsEqualDatesInTableOrderAndMissingCellsLast) {
    const Table table = make_table({{"id", {T("a"), T("b"), T("c"), T("d"), T("e")}},
                                    {"Date", {T("15/03/2024"), T("01/02/2024"), M(), T("31/01/2023"), T("1.2.2024")}}});
    const RunResult down = run(table, steps({step("sort", R"({"column": "Date", "ascending": false})")}));
    EXPECT_EQ(column_texts(down.dataframe, "id"), (Texts{"a", "b", "e", "d", "c"}));
    EXPECT_EQ(down.statistics,
              (Texts{"Sorted by Date descending (as dates)", "Dates in \"Date\" read as day/month/year"}));
    // The cells themselves stay the user's text.
    EXPECT_EQ(column_texts(down.dataframe, "Date"),
              (Texts{"15/03/2024", "01/02/2024", "1.2.2024", "31/01/2023", "<missing>"}));
}

struct LatestCase {
    std::vector<Cell> dates;  // of keys A, A, B, B
    Texts kept;               // ids of the rows kept, newest first
    Texts lines;
};

TEST(KeepLatestByDate, ReadsTheColumnsDatesInItsOwnOrderAndSaysSo) {
    const std::vector<LatestCase> cases = {
        {{T("15/03/2024"), T("01/04/2024"), T("02/01/2024"), T("31/12/2023")},
         {"r1", "r2"},
         {"2 older duplicate records removed", "Dates in \"Date\" read as day/month/year"}},
        {{T("03/15/2024"), T("04/01/2024"), T("01/02/2024"), T("12/31/2023")},
         {"r1", "r2"},
         {"2 older duplicate records removed", "Dates in \"Date\" read as month/day/year"}},
        {{T("15 mars 2024"), T("Apr 1, 2024"), T("2 janvier 2024"), T("2023-12-31")},
         {"r1", "r2"},
         {"2 older duplicate records removed"}},
        // Contradicting numeric dates read as missing: A has no date left and comes last.
        {{T("15/03/2024"), T("03/15/2024"), T("2024-01-02"), T("soon")},
         {"r2", "r0"},
         {"2 older duplicate records removed", "3 values in \"Date\" could not be read as dates"}},
    };
    for (const auto& c : cases) {
        const Table table = make_table({{"id", {T("r0"), T("r1"), T("r2"), T("r3")}},
                                        {"key", {T("A"), T("A"), T("B"), T("B")}},
                                        {"Date", c.dates}});
        const RunResult result =
            run(table, steps({step("keep_latest", R"({"key": "key", "date_column": "Date", "most_recent": true})")}));
        EXPECT_EQ(column_texts(result.dataframe, "id"), c.kept) << c.lines.back();
        EXPECT_EQ(result.statistics, c.lines);
    }
}

}  // namespace
}  // namespace loomtide
