/*
 * Checks sales_summary in its two forms. Without a group column it returns the rows with Total
 * (quantity times price) added, plus NetTotal when a discount column is named. With a group column
 * it returns one row per group with its order count, revenue and average order value. Expectations
 * go through column_texts, so they also fix how each number prints. The cases cover unreadable
 * cells, replacing an existing Total where it stands, leaving the input untouched, and the column
 * list a MissingColumnError reports.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "support/table_builder.h"
#include "templates/sales_summary.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

TEST(SalesSummary, TotalsAndNetTotalsRowByRow) {
    struct Case {
        const char* what;
        Cell quantity;
        Cell price;
        Cell discount;
        std::string total;
        std::string net_total;
    };
    // Worked cases: 3 times 2.5 is 7.5, and 10 percent off leaves 6.75; 100 times 10 is 1000, and
    // taking 0.1 percent of 1000 leaves 999; the text cells 4 and 2.5 are read as numbers, giving
    // 10, and 50 percent off leaves 5.
    const std::vector<Case> cases = {
        {"percentage discount", I(3), R(2.5), I(10), "7.5", "6.75"},
        {"empty discount takes nothing off", I(3), R(2.5), M(), "7.5", "7.5"},
        {"text discount takes nothing off", I(3), R(2.5), T("ten"), "7.5", "7.5"},
        {"a fraction is a fraction of a percent", I(100), I(10), R(0.1), "1000.0", "999.0"},
        {"numeric text is read", T(" 4 "), T("2.5"), T("50"), "10.0", "5.0"},
        {"unreadable quantity gives missing totals", T("4 pcs"), I(2), I(10), "<missing>", "<missing>"},
    };
    for (const auto& c : cases) {
        // A second row of plain numbers keeps each column's kind as a spreadsheet would give it.
        Table table =
            make_table({{"Qty", {c.quantity, I(1)}}, {"Price", {c.price, R(1.5)}}, {"Disc", {c.discount, I(0)}}});
        Table result = sales_summary(table, "Qty", "Price", "Disc");
        EXPECT_EQ(result.names(), (std::vector<std::string>{"Qty", "Price", "Disc", "Total", "NetTotal"})) << c.what;
        EXPECT_EQ(column_texts(result, "Total")[0], c.total) << c.what;
        EXPECT_EQ(column_texts(result, "NetTotal")[0], c.net_total) << c.what;
    }
}

TEST(SalesSummary, ExistingTotalsAreReplacedInPlace) {
    Table table = make_table({{"Total", {T("old")}}, {"Qty", {I(2)}}, {"Price", {I(3)}}});
    Table result = sales_summary(table, "Qty", "Price");
    // No discount column is named, so no NetTotal appears, and Total keeps its first position.
    EXPECT_EQ(result.names(), (std::vector<std::string>{"Total", "Qty", "Price"}));
    EXPECT_EQ(column_texts(result, "Total"), (std::vector<std::string>{"6"}));
    EXPECT_EQ(column_texts(table, "Total"), (std::vector<std::string>{"old"})) << "the input is never changed";
}

TEST(SalesSummary, GroupSummaryInGroupOrder) {
    Table table = make_table({{"Region", {T("b"), T("a"), T("b"), M(), T("b"), T("z")}},
                              {"Qty", {I(1), I(2), M(), I(1), I(2), T("x")}},
                              {"Price", {I(10), I(5), I(7), I(4), I(10), I(1)}}});
    Table summary = sales_summary(table, "Qty", "Price", "", "Region");
    EXPECT_EQ(summary.names(), (std::vector<std::string>{"Region", "Orders", "TotalRevenue", "AverageOrderValue"}));
    EXPECT_EQ(column_texts(summary, "Region"), (std::vector<std::string>{"a", "b", "z", "<missing>"}));
    // Orders counts every row of a group, so b has 3 although one quantity is missing; groups come
    // in value order with the missing group last.
    EXPECT_EQ(column_texts(summary, "Orders"), (std::vector<std::string>{"1", "3", "1", "1"}));
    // b: 10, missing, 20; z: all missing. Whole totals with gaps sum to whole numbers.
    EXPECT_EQ(column_texts(summary, "TotalRevenue"), (std::vector<std::string>{"10", "30", "0", "4"}));
    EXPECT_EQ(summary.column(2)->kind(), ColumnKind::integer);
    // The average divides revenue by the rows that have a total: b is 30 over 2; z has none and
    // stays missing.
    EXPECT_EQ(column_texts(summary, "AverageOrderValue"),
              (std::vector<std::string>{"10.0", "15.0", "<missing>", "4.0"}));
}

TEST(SalesSummary, AnExistingNetTotalIsSummarizedAsItIs) {
    Table table = make_table(
        {{"G", {T("a"), T("a")}}, {"Qty", {I(1), I(1)}}, {"Price", {I(100), I(100)}}, {"NetTotal", {I(5), I(6)}}});
    Table summary = sales_summary(table, "Qty", "Price", "", "G");
    // The existing NetTotal values 5 and 6 are summed in place of 1 times 100 per row, and the
    // average is 11 over 2.
    EXPECT_EQ(column_texts(summary, "TotalRevenue"), (std::vector<std::string>{"11"}));
    EXPECT_EQ(column_texts(summary, "AverageOrderValue"), (std::vector<std::string>{"5.5"}));
}

TEST(SalesSummary, MissingColumnsListTheTableAsItStands) {
    Table table = make_table({{"Qty", {I(1)}}, {"Price", {I(2)}}});
    struct Case {
        std::string quantity, price, discount, group;
        std::string missing;
        std::vector<std::string> available;
    };
    // Quantity and price are checked before Total is added, and discount and group after it, so
    // only the last two lists include Total.
    const std::vector<Case> cases = {
        {"Q", "P", "", "", "Q", {"Qty", "Price"}},
        {"Qty", "P", "", "", "P", {"Qty", "Price"}},
        {"Qty", "Price", "D", "", "D", {"Qty", "Price", "Total"}},
        {"Qty", "Price", "", "G", "G", {"Qty", "Price", "Total"}},
    };
    for (const auto& c : cases) {
        try {
            sales_summary(table, c.quantity, c.price, c.discount, c.group);
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.missing << " must be refused";
        } catch (const MissingColumnError& error) {
            EXPECT_EQ(error.column(), c.missing);
            EXPECT_EQ(error.available(), c.available) << c.missing;
        }
    }
}

}  // namespace
}  // namespace loomtide
