/*
 * Checks the filter_rows action and its display_value helper. display_value gives the text that
 * text conditions compare against, while numeric conditions read the column and the value as
 * numbers. The tests also cover combining conditions with AND or OR, the excluded-row statistics
 * line, failure messages, and columns staying shared when no row is dropped. Most tests go through
 * kept, which runs apply and returns the surviving rows' "id" texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "engine/actions/filter_rows.h"
#include "support/settings.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
namespace filter = actions::filter_rows;

// The rows that survive, as the text forms of column "id".
std::vector<std::string> kept(const Table& table, const SettingValue& params) {
    // Any table passed here must have a column named "id".
    return column_texts(filter::apply(table, params).table, "id");
}

// Whole reals drop the point even at 1e20, which is written out in full, and -0.0 shows as "0".
// Text loses ASCII and Unicode whitespace, including no-break and ideographic spaces. A date shows
// with a "00:00:00" time.
TEST(DisplayValue, WholeRealsLoseTheirPointAndTextIsTrimmed) {
    struct Case {
        Cell cell;
        std::string expected;
    } cases[] = {
        {R(3.0), "3"},
        {R(-2.0), "-2"},
        {R(1e20), "100000000000000000000"},
        {R(2.5), "2.5"},
        {R(-0.0), "0"},
        {I(42), "42"},
        {B(true), "True"},
        {T("  France \t"), "France"},
        {T("\u00a0x\u3000"), "x"},
        {D(2024, 3, 31), "2024-03-31 00:00:00"},
    };
    for (const auto& c : cases) {
        const auto shown = filter::display_value(c.cell);
        ASSERT_TRUE(shown.has_value()) << c.expected;
        EXPECT_EQ(*shown, c.expected);
    }
    // A missing cell has no display value at all, not an empty string.
    EXPECT_FALSE(filter::display_value(M()).has_value());
}

// One column "v" with a row per kind of cell; "id" names each row.
Table sample() {
    // Row r2 is the missing cell, r3 is empty text and r4 is blank text.
    return make_table({{"id", {T("r0"), T("r1"), T("r2"), T("r3"), T("r4"), T("r5"), T("r6")}},
                       {"v", {T(" France "), T("Straße"), M(), T(""), T("  "), I(12), D(2024, 3, 31)}}});
}

// Equals compares the trimmed, folded cell text with the folded but untrimmed value. So " France "
// matches "FRANCE", and "Straße" matches "STRASSE" through folding. The missing row r2 fails
// not_equals but passes does_not_contain. The date row r6 reads "2024-03-31 00:00:00", so the bare
// date is only found by contains.
TEST(FilterCondition, TextConditionsFoldCaseAndTreatMissingCellsPerCondition) {
    struct Case {
        const char* condition;
        const char* value;
        std::vector<std::string> expected;
    } cases[] = {
        {"equals", "FRANCE", {"r0"}},
        {"equals", " france", {}},  // the value is not trimmed
        {"equals", "STRASSE", {"r1"}},
        {"equals", "", {"r3", "r4"}},  // empty and blank text, never the missing cell
        {"not_equals", "france", {"r1", "r3", "r4", "r5", "r6"}},
        {"contains", "ANC", {"r0"}},
        {"contains", "SS", {"r1"}},
        {"contains", "", {"r0", "r1", "r3", "r4", "r5", "r6"}},
        {"does_not_contain", "", {"r2"}},
        {"does_not_contain", "fr", {"r1", "r2", "r3", "r4", "r5", "r6"}},
        {"contains", "2024-03-31", {"r6"}},
        {"equals", "2024-03-31", {}},
        {"equals", "2024-03-31 00:00:00", {"r6"}},
        {"equals", "12", {"r5"}},
        {"empty", "", {"r2", "r3", "r4"}},
        {"not_empty", "", {"r0", "r1", "r5", "r6"}},
    };
    const Table table = sample();
    for (const auto& c : cases) {
        // The settings are built from an initializer list rather than parsed JSON.
        SettingValue params = {{"column", "v"}, {"condition", c.condition}, {"value", c.value}};
        EXPECT_EQ(kept(table, params), c.expected) << c.condition << " '" << c.value << "'";
    }
}

// 3.0 displays as "3", so equals "3" matches and "3.0" does not.
TEST(FilterCondition, RealColumnComparesByDisplayText) {
    const Table table = make_table({{"id", {T("a"), T("b")}}, {"v", {R(3.0), R(2.5)}}});
    EXPECT_EQ(kept(table, json(R"({"column": "v", "condition": "equals", "value": "3"})")),
              std::vector<std::string>{"a"});
    EXPECT_EQ(kept(table, json(R"({"column": "v", "condition": "equals", "value": "3.0"})")),
              std::vector<std::string>{});
    EXPECT_EQ(kept(table, json(R"({"column": "v", "condition": "equals", "value": "2.5"})")),
              std::vector<std::string>{"b"});
}

// The value is trimmed and may use exponent or leading-point forms (" 10 ", "1e1", "-.5"). Text
// "12" reads as 12, while "x" and the missing row d are never kept. Real 10.0 passes greater_equal
// 10 but not greater_than 10.
TEST(FilterCondition, NumericConditionsReadTheColumnAndTheValueAsNumbers) {
    const Table table =
        make_table({{"id", {T("a"), T("b"), T("c"), T("d"), T("e")}}, {"v", {T("12"), T("9"), T("x"), M(), R(10.0)}}});
    struct Case {
        const char* condition;
        const char* value;
        std::vector<std::string> expected;
    } cases[] = {
        {"greater_than", "10", {"a"}},     {"greater_equal", " 10 ", {"a", "e"}},    {"less_than", "10", {"b"}},
        {"less_equal", "1e1", {"b", "e"}}, {"greater_than", "-.5", {"a", "b", "e"}},
    };
    for (const auto& c : cases) {
        SettingValue params = {{"column", "v"}, {"condition", c.condition}, {"value", c.value}};
        EXPECT_EQ(kept(table, params), c.expected) << c.condition << " " << c.value;
    }
    // The value must read wholly as a number. "ten", "", "1,000" and "5%" each fail with a message
    // quoting the value.
    for (const char* value : {"ten", "", "1,000", "5%"}) {
        SettingValue params = {{"column", "v"}, {"condition", "greater_than"}, {"value", value}};
        try {
            filter::apply(table, params);
            ADD_FAILURE() << "a non-number value was accepted: " << value;
        } catch (const WorkflowError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("The filter value \"") + value + "\" must be a number.");
        }
    }
}

TEST(FilterCondition, LargeIntegersCompareExactly) {
    // 9007199254740993 is 2^53 + 1, which a double cannot tell apart from 2^53. Keeping only "a"
    // shows the comparison is not done in doubles.
    const Table table = make_table({{"id", {T("a"), T("b")}}, {"v", {I(9007199254740993), I(9007199254740992)}}});
    EXPECT_EQ(kept(table, json(R"({"column": "v", "condition": "greater_than", "value": "9007199254740992"})")),
              std::vector<std::string>{"a"});
}

TEST(Filter, ConditionsCombineWithAndOrOr) {
    const Table table = make_table({{"id", {T("a"), T("b"), T("c"), T("d")}},
                                    {"country", {T("France"), T("France"), T("Spain"), T("Italy")}},
                                    {"qty", {I(1), I(5), I(7), I(0)}}});
    SettingValue both = json(R"({"conditions": [
        {"column": "country", "condition": "equals", "value": "france"},
        {"column": "qty", "condition": "greater_than", "value": "2"}]})");
    // With no logic given, both conditions must hold: only b is France with a quantity over 2.
    EXPECT_EQ(kept(table, both), std::vector<std::string>{"b"});
    both["logic"] = "OR";
    EXPECT_EQ(kept(table, both), (std::vector<std::string>{"a", "b", "c"}));
    both["logic"] = "or";  // the handler reads the logic in upper case
    EXPECT_EQ(kept(table, both), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Filter, StatisticsLineCountsExcludedRowsWithGrouping) {
    ColumnBuilder ids(1500);
    for (int i = 0; i < 1500; ++i) {
        ids.append_integer(i);
    }
    // The table is built directly from a name list and a finished column instead of make_table.
    const Table table({"id"}, {ids.finish()});
    const auto outcome = filter::apply(table, json(R"({"column": "id", "condition": "less_than", "value": "3"})"));
    EXPECT_EQ(outcome.table.row_count(), 3u);
    // 1500 ids minus the 3 kept (0, 1, 2) leaves 1,497 excluded, printed with comma grouping.
    EXPECT_EQ(outcome.statistics, "1,497 rows excluded by filters");
}

// The cases are an empty or non-list conditions setting, logic other than AND or OR, an unknown
// condition, and an absent or empty column.
TEST(Filter, FaultyParametersAndMissingColumnsFailWithTheirMessages) {
    const Table table = make_table({{"id", {T("a")}}, {"v", {I(1)}}});
    struct Case {
        const char* params;
        const char* message;
    } cases[] = {
        {R"({"conditions": []})", "Add at least one filter condition."},
        {R"({"conditions": "v"})", "Add at least one filter condition."},
        {R"({"column": "v", "condition": "equals", "logic": "XOR"})",
         "A filter must use AND or OR between conditions."},
        {R"({"column": "v", "condition": "like"})", "A filter has an invalid condition."},
        {R"({"condition": "equals"})", "An action is missing its column setting."},
        {R"({"column": "", "condition": "equals"})", "An action is missing its column setting."},
        // A failing second condition fails the step even though the first is fine.
        {R"({"conditions": [{"column": "v", "condition": "empty"},
                            {"column": "v", "condition": "less_than", "value": "x"}], "logic": "OR"})",
         "The filter value \"x\" must be a number."},
    };
    for (const auto& c : cases) {
        try {
            filter::apply(table, json(c.params));
            ADD_FAILURE() << "accepted: " << c.params;
        } catch (const WorkflowError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.params;
        }
    }
    // The column test comes before the condition test.
    EXPECT_THROW(filter::apply(table, json(R"({"column": "V", "condition": "like"})")), MissingColumnError);
}

// not_empty keeps both rows, so the output holds the input's own column objects and reports 0
// excluded.
TEST(Filter, KeepsEveryColumnSharedWhenNoRowIsDropped) {
    const Table table = make_table({{"id", {T("a"), T("b")}}, {"v", {I(1), I(2)}}});
    const auto outcome = filter::apply(table, json(R"({"column": "v", "condition": "not_empty"})"));
    EXPECT_EQ(outcome.table.column(0).get(), table.column(0).get());
    EXPECT_EQ(outcome.statistics, "0 rows excluded by filters");
}

}  // namespace
}  // namespace loomtide
