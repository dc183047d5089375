/*
 * Checks lookup_merge, which appends chosen columns of an information table to every row of a main
 * table by matching one key column. It also checks requested_information_columns, which decides
 * which columns to ask for. orders() and customers() build both tables afresh on each call, so no
 * case sees another's result. The fixtures hold the awkward rows on purpose: a repeated customer,
 * a missing key on both sides, a customer with no information row, and a Region column that both
 * tables share. Refusals are checked through the MissingColumnError fields and the WorkflowError
 * message.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "support/table_builder.h"
#include "templates/lookup_merge.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// Main table: c1 occurs twice, row four has no customer, and c9 has no row in customers().
Table orders() {
    return make_table({{"Order", {I(1), I(2), I(3), I(4), I(5)}},
                       {"Customer", {T("c1"), T("c2"), T("c1"), M(), T("c9")}},
                       {"Region", {T("North"), T("South"), T("North"), T("East"), T("West")}}});
}

// Information table with every key once, the missing key among them; its Region of Info values
// must never replace main's Region.
Table customers() {
    return make_table({{"Customer", {T("c2"), M(), T("c1")}},
                       {"Region", {T("Info"), T("Info"), T("Info")}},
                       {"AccountManager", {T("Bo"), T("Nobody"), T("Al")}},
                       {"Since", {I(2020), I(2021), I(2022)}}});
}

TEST(LookupMerge, AddsRequestedColumnsToEveryMainRowInOrder) {
    // The requested columns, and the column names the merged table is expected to end with.
    struct Case {
        const char* what;
        std::vector<std::string> columns;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"a column main already has is skipped",
         {"Region", "AccountManager"},
         {"Order", "Customer", "Region", "AccountManager"}},
        {"only the key adds nothing", {"Customer"}, {"Order", "Customer", "Region"}},
        {"requested order, a repeat added once",
         {"Since", "AccountManager", "Since"},
         {"Order", "Customer", "Region", "Since", "AccountManager"}},
    };
    for (const auto& c : cases) {
        Table result = lookup_merge(orders(), customers(), "Customer", c.columns);
        EXPECT_EQ(result.names(), c.names) << c.what;
        // Region stays main's own column in every case, even when it is requested.
        EXPECT_EQ(column_texts(result, "Region"), column_texts(orders(), "Region")) << c.what;
    }
    const Table main = orders();
    Table result = lookup_merge(main, customers(), "Customer", {"AccountManager", "Since"});
    // c1 twice gets the same information, the missing key matches the missing key, c9 nothing.
    EXPECT_EQ(column_texts(result, "AccountManager"),
              (std::vector<std::string>{"Al", "Bo", "Al", "Nobody", "<missing>"}));
    EXPECT_EQ(column_texts(result, "Since"), (std::vector<std::string>{"2022", "2020", "2022", "2021", "<missing>"}));
    // Column 1 is Customer; equal pointers show that the merged table holds main's column objects.
    EXPECT_EQ(result.column(1).get(), main.column(1).get()) << "main columns are shared, not copied";
}

TEST(LookupMerge, KeysMatchByCellEquality) {
    // 7 finds 7.0; the text 7 finds nothing among numbers and the lookup does not fail.
    Table main = make_table({{"K", {I(7), T("7")}}});
    Table info = make_table({{"K", {R(7.0), I(8)}}, {"V", {T("seven"), T("eight")}}});
    // Row one's integer 7 equals the real 7.0; row two's text 7 matches nothing and gets a gap.
    EXPECT_EQ(column_texts(lookup_merge(main, info, "K", {"V"}), "V"),
              (std::vector<std::string>{"seven", "<missing>"}));
}

TEST(LookupMerge, WholeNumbersWithGapsMatchAndStayWhole) {
    // Identifiers and looked-up numbers with gaps keep their digits; unmatched rows add gaps.
    Table main = make_table({{"K", {I(7), M(), I(9)}}});
    Table info = make_table({{"K", {I(8), I(7), M()}}, {"V", {M(), I(10259), I(4)}}});
    const Table merged = lookup_merge(main, info, "K", {"V"});
    EXPECT_EQ(column_texts(merged, "K"), (std::vector<std::string>{"7", "<missing>", "9"}));
    // Row one's 7 finds 10259, row two's missing key finds the missing key and its 4, and row
    // three's 9 finds no row.
    EXPECT_EQ(column_texts(merged, "V"), (std::vector<std::string>{"10259", "4", "<missing>"}));
    // Column 1 is V, which stays integer although it holds a gap.
    EXPECT_EQ(merged.column(1)->kind(), ColumnKind::integer);
}

TEST(LookupMerge, RefusesMissingColumnsAndRepeatedInformationKeys) {
    try {
        lookup_merge(orders(), customers(), "Order", {"Since"});
        FAIL() << "a key the information table lacks must be refused";
    } catch (const MissingColumnError& error) {
        EXPECT_EQ(error.column(), "Order");
        // For a key, the available names are only those both tables hold, here Customer and
        // Region.
        EXPECT_EQ(error.available(), (std::vector<std::string>{"Customer", "Region"}));
    }
    try {
        lookup_merge(orders(), customers(), "Customer", {"Since", "Phone", "Fax"});
        FAIL() << "an unknown requested column must be refused";
    } catch (const MissingColumnError& error) {
        // Only the first unknown request, Phone, is reported; Fax is not.
        EXPECT_EQ(error.column(), "Phone");
        EXPECT_EQ(error.available(), customers().names());
    }
    Table repeated = make_table({{"Customer", {M(), T("c1"), M()}}, {"V", {I(1), I(2), I(3)}}});
    try {
        lookup_merge(orders(), repeated, "Customer", {"V"});
        FAIL() << "two missing keys in the information table are a repeat";
    } catch (const WorkflowError& error) {
        EXPECT_STREQ(error.what(), "The information file contains more than one row for the same \"Customer\".");
    }
}

TEST(RequestedInformationColumns, CommaSeparatedNamesElseEveryColumnMainLacks) {
    struct Case {
        const char* listed;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"Region , ,AccountManager", {"Region", "AccountManager"}},
        {"Since", {"Since"}},
        {"Nowhere,", {"Nowhere"}},  // refused later by lookup_merge, with its own message
        {"", {"AccountManager", "Since"}},
        {" , ,", {"AccountManager", "Since"}},
    };
    for (const auto& c : cases) {
        // Listed names are split on commas and trimmed, and blanks are dropped; nothing listed
        // gives every information column main lacks, in the information table's order.
        EXPECT_EQ(requested_information_columns(orders(), customers(), c.listed), c.expected) << c.listed;
    }
    // An information file holding only main's columns leaves nothing to request.
    EXPECT_TRUE(requested_information_columns(orders(), orders(), "").empty());
}

}  // namespace
}  // namespace loomtide
