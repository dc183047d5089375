/*
 * Checks _safe_group_name, which turns a group's cell into a file name and keeps it unique without
 * regard to case through a caller-held set of used names. It also checks split_data, which divides
 * a table's rows into named parts by one column's values. Group order follows cell order with
 * missing last, and names are handed out in that order; stack_split_groups joins the parts back
 * into one table. names_for passes one set through a run of values, so each name sees the ones
 * before it, as across the groups of one split.
 */
#include <gtest/gtest.h>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "support/table_builder.h"
#include "templates/safe_group_name.h"
#include "templates/split_data.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// One shared set means later values are suffixed against the names earlier values took.
std::vector<std::string> names_for(const std::vector<Cell>& values) {
    std::set<std::string> used;
    std::vector<std::string> names;
    for (const auto& value : values) {
        names.push_back(_safe_group_name(value, used));
    }
    return names;
}

TEST(SafeGroupName, EachValueGetsASafeName) {
    struct Case {
        Cell value;
        std::string name;
    };
    // Path and wildcard characters, colons and tabs become underscores. Each pair of dots becomes
    // one underscore, then spaces and dots are trimmed from both ends, so four dots give two
    // underscores and one dot gives nothing. An empty result becomes Empty. The names con, com1 to
    // com9 and lpt1 to lpt9 get a leading underscore in any case, but COM10, LPT0 and con.txt do
    // not. Names are cut to 31 characters and then trimmed, and each escaped byte pair counts as
    // one of the 31.
    const std::vector<Case> cases = {
        {T("Q1: North"), "Q1_ North"},
        {T("a/b\\c"), "a_b_c"},
        {T("<>\"|?*"), "______"},
        {T("tab\there"), "tab_here"},
        {T("[brackets]"), "[brackets]"},
        {T("a..b"), "a_b"},
        {T("..."), "_"},
        {T("...."), "__"},
        {T(" x. "), "x"},
        {T("   "), "Empty"},
        {T(".."), "_"},
        {T("."), "Empty"},
        {M(), "Empty"},
        {T("con"), "_con"},
        {T("Com1"), "_Com1"},
        {T("lpt9"), "_lpt9"},
        {T("COM10"), "COM10"},
        {T("LPT0"), "LPT0"},
        {T("con.txt"), "con.txt"},
        {D(2024, 3, 31), "2024-03-31 00_00_00"},
        {I(42), "42"},
        {R(2.5), "2.5"},
        {B(true), "True"},
        {T(std::string(30, 'a') + " b"), std::string(30, 'a')},
        {T(std::string(40, 'e') + "\xC3\xA9"), std::string(31, 'e')},
        {T("\xC3\xA9" + std::string(40, 'e')), "\xC3\xA9" + std::string(30, 'e')},
    };
    for (const auto& c : cases) {
        std::set<std::string> used;
        // A fresh set per case, so no suffixes appear here.
        EXPECT_EQ(_safe_group_name(c.value, used), c.name) << text_form(c.value);
    }
}

TEST(SafeGroupName, NamesDifferWithoutRegardToCase) {
    // 31 p's and nine more characters; cut to 31, the three names are identical.
    const std::string forty_a = std::string(31, 'p') + "123456789";
    const std::string forty_b = std::string(31, 'p') + "abcdefghi";
    const std::string forty_c = std::string(31, 'p') + "ABCDEFGHI";
    struct Case {
        std::vector<Cell> values;
        std::vector<std::string> names;
    };
    // The n-th clashing name gets _n. A_2 is already taken by a_2, so it becomes A_2_2. x with a
    // trailing space trims to x and becomes x_3. Long names are cut to 29 characters to make room
    // for the suffix.
    const std::vector<Case> cases = {
        {{T("France"), T("france")}, {"France", "france_2"}},
        {{T("Empty"), M()}, {"Empty", "Empty_2"}},
        {{T("A"), T("a"), T("A_2")}, {"A", "a_2", "A_2_2"}},
        {{T("x"), T("X"), T("x ")}, {"x", "X_2", "x_3"}},
        {{T("Stra\xC3\x9F"
            "e"),
          T("STRASSE")},
         {"Stra\xC3\x9F"
          "e",
          "STRASSE_2"}},
        {{T(forty_a), T(forty_b), T(forty_c)},
         {std::string(31, 'p'), std::string(29, 'p') + "_2", std::string(29, 'p') + "_3"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names_for(c.values), c.names) << c.names.front();
    }
}

TEST(SplitData, GroupsInCellOrderWithMissingLast) {
    Table table = make_table({{"Country", {T("france"), M(), T("France"), T("Spain"), T("France"), T("Empty")}},
                              {"Amount", {I(1), I(2), I(3), I(4), I(5), I(6)}}});
    const auto parts = split_data(table, "Country");
    std::vector<std::string> names;
    for (const auto& [name, part] : parts) {
        names.push_back(name);
    }
    // Texts order capitals first; the text Empty takes the name Empty, so the missing group gets
    // Empty_2, and france follows France and gets france_2.
    EXPECT_EQ(names, (std::vector<std::string>{"Empty", "France", "Spain", "france_2", "Empty_2"}));
    EXPECT_EQ(parts[1].second.names(), table.names());
    // parts[1] is France, holding the third and fifth rows.
    EXPECT_EQ(column_texts(parts[1].second, "Amount"), (std::vector<std::string>{"3", "5"}));
    EXPECT_EQ(column_texts(parts[4].second, "Amount"), (std::vector<std::string>{"2"}));
}

TEST(SplitData, WholeNumbersWithAGapNameTheirGroupsByTheirDigits) {
    Table table = make_table({{"Store", {I(12), M(), I(7), I(12)}}});
    std::vector<std::string> names;
    for (const auto& [name, part] : split_data(table, "Store")) {
        names.push_back(name + ":" + std::to_string(part.row_count()));
    }
    // The integers order as numbers, 7 before 12, and print without a decimal part.
    EXPECT_EQ(names, (std::vector<std::string>{"7:1", "12:2", "Empty:1"}));
}

TEST(SplitData, MixedKindsAndEqualNumbersGroupByCellEquality) {
    // Numbers come before texts; 7 and 7.0 are one group named by its first value.
    Table table = make_table({{"K", {T("b"), R(7.0), I(10), T("7"), I(7)}}});
    const auto parts = split_data(table, "K");
    std::vector<std::string> names;
    for (const auto& [name, part] : parts) {
        names.push_back(name + ":" + std::to_string(part.row_count()));
    }
    // 7.0 and 7 share the name of 7.0, the first in row order, while the text 7 forms its own
    // group after 10.
    EXPECT_EQ(names, (std::vector<std::string>{"7.0:2", "10:1", "7:1", "b:1"}));
}

TEST(SplitData, AtMost500Groups) {
    const auto table_of = [](std::size_t distinct, bool with_missing) {
        ColumnBuilder values;
        for (std::size_t i = 0; i < distinct; ++i) {
            values.append_integer(static_cast<std::int64_t>(i));
        }
        if (with_missing) {
            values.append_missing();
        }
        return Table({"V"}, {values.finish()});
    };
    // 500 distinct values pass; one missing value more makes 501 groups, which is refused.
    EXPECT_EQ(split_data(table_of(500, false), "V").size(), 500u);
    try {
        split_data(table_of(500, true), "V");
        FAIL() << "501 groups must be refused";
    } catch (const WorkflowError& error) {
        EXPECT_STREQ(error.what(), "Split would create more than 500 files. Filter the data first.");
    }
    // A table without rows gives no parts at all.
    EXPECT_TRUE(split_data(make_table({{"V", {}}}), "V").empty());
    try {
        split_data(make_table({{"A", {}}, {"B", {}}}), "C");
        FAIL() << "an unknown column must be refused";
    } catch (const MissingColumnError& error) {
        EXPECT_EQ(error.available(), (std::vector<std::string>{"A", "B"}));
    }
}

TEST(StackSplitGroups, GroupsStackedInGroupOrder) {
    const Table table = make_table({{"Country", {T("b"), T("a"), M(), T("b")}}, {"Amount", {I(1), I(2), I(3), I(4)}}});
    const Table stacked = stack_split_groups(split_data(table, "Country"));
    EXPECT_EQ(stacked.names(), table.names());
    // Rows follow group order (a, b, b, then missing), with each Amount moving with its row and
    // every kind kept.
    EXPECT_EQ(kinded_cells(stacked, 0), (std::vector<std::string>{"text:a", "text:b", "text:b", "-"}));
    EXPECT_EQ(kinded_cells(stacked, 1), (std::vector<std::string>{"integer:2", "integer:1", "integer:4", "integer:3"}));
    // A table without rows splits into nothing, which has nothing to stack.
    EXPECT_THROW(stack_split_groups(split_data(make_table({{"V", {}}}), "V")), std::invalid_argument);
}

}  // namespace
}  // namespace loomtide
