/*
 * Tests the calculate_column action, which evaluates a formula over a table and adds or replaces a
 * result column. calculate passes the name and formula settings to apply. failure_of makes the
 * same call and turns any failure into one string that can be compared. The orders table gives
 * columns that exercise bracketed and bare names, non-ASCII letters, a × inside a name, missing
 * cells and the 64-bit integer limits. Results are checked through column_texts and the kind of
 * the result column.
 */
#include "engine/actions/calculate_column.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// These are the exact messages the action raises, and error texts are compared with them in full.
const std::string kNotValid = "This calculation is not valid. Check the formula and column names.";
const std::string kTooComplex = "This formula is too complex to evaluate safely.";
const std::string kOutside = "The formula can only use columns, numbers, +, -, \u00d7, \u00f7 and parentheses.";
const std::string kInfinite = "This calculation produced an infinite value. Check for division by zero.";

StepOutcome calculate(const Table& table, const std::string& formula, const std::string& name = "Result") {
    return actions::calculate_column::apply(table, SettingValue{{"name", name}, {"formula", formula}});
}

// A MissingColumnError becomes "missing column: " plus its name, any other WorkflowError gives its
// message, and an accepted formula gives an empty string.
std::string failure_of(const Table& table, const std::string& formula, const std::string& name = "Result") {
    try {
        calculate(table, formula, name);
    } catch (const MissingColumnError& error) {
        return "missing column: " + error.column();
    } catch (const WorkflowError& error) {
        return error.what();
    }
    return "";
}

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Big and Lowest hold INT64_MAX and INT64_MIN to force overflow. Gapped and Unit Price have
// missing cells, Mixed mixes texts with an integer, and Price×Qty is a column whose name looks
// like a product.
Table orders() {
    return make_table({
        {"Quantity", {I(2), I(5), I(0)}},
        {"UnitPrice", {I(3), I(4), I(7)}},
        {"Unit Price", {R(1.5), R(2.0), M()}},
        {"Mixed", {T("abc"), T("4"), I(1)}},
        {"Amount", {I(10), I(-4), I(0)}},
        {"Price\u00d7Qty", {I(100), I(200), I(300)}},
        {"Price", {I(10), I(20), I(30)}},
        {"Qty", {I(1), I(2), I(3)}},
        {"Qty2", {I(7), I(8), I(9)}},
        {"\u00c4rger", {I(1), I(1), I(1)}},
        {"Gr\u00f6\u00dfe", {I(4), I(5), I(6)}},
        {"Big", {I(INT64_MAX), I(1), I(2)}},
        {"Gapped", {I(4), M(), I(-2)}},
        {"Lowest", {I(1), I(INT64_MIN), I(1)}},
    });
}

struct ValueCase {
    std::string formula;
    std::vector<std::string> expected;
    ColumnKind kind;
};

TEST(CalculateColumn, ComputesWholeColumns) {
    // Division always gives a real column. A text that reads as a number takes part, so Mixed * 2
    // turns "abc" into missing and "4" into 8. A bare Price×Qty multiplies Price by Qty (10, 40,
    // 90), while [Price×Qty] reads the column of that name.
    const std::vector<ValueCase> cases = {
        {"Quantity * UnitPrice", {"6", "20", "0"}, ColumnKind::integer},
        {"Quantity * [Unit Price]", {"3.0", "10.0", "<missing>"}, ColumnKind::real},
        {"Mixed * 2", {"<missing>", "8", "2"}, ColumnKind::integer},
        // Missing operands give missing rows of an integer column; only the rows that are there
        // can overflow (Gapped's gap holds nothing to subtract the lowest integer from).
        {"Gapped * Quantity", {"8", "<missing>", "0"}, ColumnKind::integer},
        {"Gapped - Lowest", {"3", "<missing>", "-3"}, ColumnKind::integer},
        {"-Gapped * Mixed", {"<missing>", "<missing>", "2"}, ColumnKind::integer},
        {"Gapped + [Unit Price]", {"5.5", "<missing>", "<missing>"}, ColumnKind::real},
        {"Gapped / 2", {"2.0", "<missing>", "-1.0"}, ColumnKind::real},
        {"Gapped * Big", {"3.6893488147419103e+19", "<missing>", "-4.0"}, ColumnKind::real},
        {"[Unit Price] \u00d7 2", {"3.0", "4.0", "<missing>"}, ColumnKind::real},
        {"[Unit Price] * 2", {"3.0", "4.0", "<missing>"}, ColumnKind::real},
        {"8 / 4 / 2", {"1.0", "1.0", "1.0"}, ColumnKind::real},
        {"2 - -3", {"5", "5", "5"}, ColumnKind::integer},
        {"-2 * 3", {"-6", "-6", "-6"}, ColumnKind::integer},
        {"5 * 3", {"15", "15", "15"}, ColumnKind::integer},
        {"2.5 * 2", {"5.0", "5.0", "5.0"}, ColumnKind::real},
        {"Qty \u00f7 2", {"0.5", "1.0", "1.5"}, ColumnKind::real},
        {"(Price + Qty) * -Qty", {"-11", "-44", "-99"}, ColumnKind::integer},
        {"+Price - +Qty", {"9", "18", "27"}, ColumnKind::integer},
        {"[Price\u00d7Qty]", {"100", "200", "300"}, ColumnKind::integer},
        {"Price\u00d7Qty", {"10", "40", "90"}, ColumnKind::integer},
        {"Qty2 + Qty", {"8", "10", "12"}, ColumnKind::integer},
        {"Gr\u00f6\u00dfe * Qty", {"4", "10", "18"}, ColumnKind::integer},
        {"[\u00c4rger] + 1", {"2", "2", "2"}, ColumnKind::integer},
        {"Quantity / 0 * 0 + Amount", {"<missing>", "<missing>", "<missing>"}, ColumnKind::real},
        // Integer results that leave 64 bits are computed in reals for the whole column.
        {"Big + 1", {"9.223372036854776e+18", "2.0", "3.0"}, ColumnKind::real},
        {"9223372036854775807 + 1",
         {"9.223372036854776e+18", "9.223372036854776e+18", "9.223372036854776e+18"},
         ColumnKind::real},
        {"-Big - 2", {"-9.223372036854776e+18", "-3.0", "-4.0"}, ColumnKind::real},
    };
    // Gapped * Big shows the overflow rule. Row 0's 4 × INT64_MAX leaves 64 bits, so every row of
    // that column comes out real, including row 2 as -4.0.
    const Table table = orders();
    for (const auto& c : cases) {
        const Table result = calculate(table, c.formula).table;
        EXPECT_EQ(column_texts(result, "Result"), c.expected) << c.formula;
        EXPECT_EQ(result.column(result.column_count() - 1)->kind(), c.kind) << c.formula;
    }
}

// A nonzero value divided by zero in any row fails the whole step as infinite. In all_zero, 0 / 0
// and the missing row give only missing cells. When the failing part uses no column (1 / 0, 2 / (1
// - 1), 1e999 - 1e999), the formula is refused as not valid instead.
TEST(CalculateColumn, DivisionByZero) {
    const Table some_zero = make_table({{"Amount", {I(0), I(3)}}});
    const Table all_zero = make_table({{"Amount", {I(0), R(0.0), M()}}});
    EXPECT_EQ(failure_of(some_zero, "Amount / 0"), kInfinite);
    EXPECT_EQ(failure_of(some_zero, "-Amount / 0"), kInfinite);
    EXPECT_EQ(failure_of(some_zero, "1 / Amount"), kInfinite);
    EXPECT_EQ(column_texts(calculate(all_zero, "Amount / 0").table, "Result"),
              (std::vector<std::string>{"<missing>", "<missing>", "<missing>"}));
    EXPECT_EQ(failure_of(some_zero, "1 / 0"), kNotValid);
    EXPECT_EQ(failure_of(some_zero, "Amount * (2 / (1 - 1))"), kNotValid);
    EXPECT_EQ(failure_of(some_zero, "1e999 * Amount"), kInfinite);
    EXPECT_EQ(failure_of(some_zero, "1e999 - 1e999"), kNotValid);
}

// sum50 adds the fifty columns a0 to a49, so its single row gives 50. One more term makes the
// formula too complex.
TEST(CalculateColumn, FaultsInTheOrderOfTheirTests) {
    std::string sum50 = "a0";
    std::vector<std::pair<std::string, std::vector<Cell>>> wide = {{"a0", {I(1)}}};
    for (int i = 1; i <= 50; ++i) {
        wide.push_back({"a" + std::to_string(i), {I(1)}});
        if (i < 50) {
            sum50 += " + a" + std::to_string(i);
        }
    }
    const Table many = make_table(wide);
    EXPECT_EQ(column_texts(calculate(many, sum50).table, "Result"), (std::vector<std::string>{"50"}));
    EXPECT_EQ(failure_of(many, sum50 + " + a50"), kTooComplex);

    // The formula and name are trimmed before their limits are applied. With ten blanks on each
    // side, 2,000 characters still pass, while 2,001 characters fail. A bracketed name is taken as
    // written, blanks included, and a missing column is reported before a syntax fault, the first
    // such column in the formula. A bare name that is no column is outside the language. Bare
    // Größe works, but bare Ärger is refused.
    const struct {
        std::string formula;
        std::string name;
        std::string expected;
    } cases[] = {
        {"Price * 2", "T", ""},
        {" Qty ", " T ", ""},
        {"", "T", "A calculated column needs a name and formula."},
        {"Qty", " \t", "A calculated column needs a name and formula."},
        {repeat(" ", 10) + "1." + repeat("0", 1998) + repeat(" ", 10), "T", ""},
        {"1." + repeat("0", 1999), "T", "This formula is longer than the safe limit."},
        {"[Unit Price ] * 2", "T", "missing column: Unit Price "},
        {"[Nope] * ( 2", "T", "missing column: Nope"},
        {"[Price] * [Nope] * [Other]", "T", "missing column: Nope"},
        {"Cost * 2", "T", kOutside},
        {"\u00c4rger + 1", "T", kOutside},
        {"Qty_Total * 2", "T", kOutside},
        {"2 ** 3", "T", kOutside},
        {"Price > 2", "T", kOutside},
        {"sum(Price)", "T", kOutside},
        {"'5' + 1", "T", kOutside},
        {"1,5", "T", kOutside},
        {"[] * 2", "T", kOutside},
        // An element outside the language is refused before its operands are evaluated; an
        // earlier operand still fails first.
        {"(1 / 0) ** 2", "T", kOutside},
        {"1 / 0 + 2 ** 3", "T", kNotValid},
        {"2 ** 3 +", "T", kNotValid},
        {"Price Qty", "T", kNotValid},
        {"2Price", "T", kNotValid},
        {"Price * $", "T", kNotValid},
        {"(Price", "T", kNotValid},
        {repeat("(", 999) + "1" + repeat(")", 999), "T", kNotValid},
        {repeat("-", 1990) + "1", "T", kNotValid},
    };
    const Table table = orders();
    for (const auto& c : cases) {
        EXPECT_EQ(failure_of(table, c.formula, c.name), c.expected) << c.formula;
    }
    // Without a Price column, bare Price is outside the language, while [Price] claims a column
    // and so reports it missing.
    const Table without_price = make_table({{"Qty", {I(1)}}});
    EXPECT_EQ(failure_of(without_price, "Price * 2"), kOutside);
    EXPECT_EQ(failure_of(without_price, "[Price] * 2"), "missing column: Price");
}

// [C] fails even though A exists. The error carries the table's names and the standard
// missing-column text.
TEST(CalculateColumn, MissingColumnMessageListsEveryColumn) {
    const Table table = make_table({{"A", {I(1)}}, {"B", {I(2)}}});
    try {
        calculate(table, "[C] + A");
        FAIL() << "a missing column must fail";
    } catch (const MissingColumnError& error) {
        EXPECT_EQ(error.available(), table.names());
        EXPECT_EQ(std::string(error.what()), missing_column_message("C", {"A", "B"}));
    }
}

// The name " Price " is trimmed and replaces Price in its own position. Every other column of the
// result is compared by pointer with the input's, so they are shared rather than copied. A new
// name is appended as the last column.
TEST(CalculateColumn, ReplacesInPlaceOrAppendsSharingOtherColumns) {
    const Table table = orders();
    const StepOutcome replaced = calculate(table, "Qty * 10", " Price ");
    EXPECT_EQ(replaced.statistics, "Calculated column Price created");
    EXPECT_EQ(replaced.table.names(), table.names());
    EXPECT_EQ(column_texts(replaced.table, "Price"), (std::vector<std::string>{"10", "20", "30"}));
    for (std::size_t i = 0; i < table.column_count(); ++i) {
        if (table.name(i) != "Price") {
            EXPECT_EQ(replaced.table.column(i), table.column(i)) << "column " << table.name(i) << " was copied";
        }
    }
    EXPECT_EQ(column_texts(table, "Price"), (std::vector<std::string>{"10", "20", "30"}));

    const StepOutcome appended = calculate(table, "Quantity * UnitPrice", "Total");
    EXPECT_EQ(appended.statistics, "Calculated column Total created");
    EXPECT_EQ(appended.table.column_count(), table.column_count() + 1);
    EXPECT_EQ(appended.table.names().back(), "Total");
    EXPECT_EQ(table.column_count(), orders().column_count());
}

// A constant over zero rows still yields an integer column, and a column formula yields an empty
// column too.
TEST(CalculateColumn, ConstantOnAnEmptyTableAddsAnEmptyColumn) {
    const Table empty = make_table({{"A", {}}});
    const StepOutcome outcome = calculate(empty, "5 * 3");
    ASSERT_EQ(outcome.table.column_count(), 2u);
    EXPECT_EQ(outcome.table.row_count(), 0u);
    EXPECT_EQ(outcome.table.column(1)->size(), 0u);
    EXPECT_EQ(outcome.table.column(1)->kind(), ColumnKind::integer);
    EXPECT_EQ(calculate(empty, "A * 2").table.column(1)->size(), 0u);
}

}  // namespace
}  // namespace loomtide
