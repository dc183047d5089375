/*
 * Tests carrying an automation over to a file whose columns were renamed. rename_column_references
 * returns a copy in which every setting that reads a file column is rewritten through a
 * ColumnMapping, and the original is left as it was. file_columns_read and unmatched_columns find
 * the file columns the steps read and which of them a file lacks. check_column_mapping refuses
 * mappings that do not fit the automation or the file. guess_column and propose_column_matches
 * suggest a file column for each missing one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "engine/column_check.h"
#include "engine/column_guess.h"
#include "engine/column_mapping.h"
#include "engine/runner.h"
#include "storage/workflow_store.h"
#include "support/failure.h"
#include "support/table_builder.h"
#include "support/workflow_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
using Texts = std::vector<std::string>;

// Used on lambdas that must fail, so that their failure message can be compared with the expected
// text.
constexpr auto message_of = &failure_message<LoomtideError>;

// Every step kind rewrites exactly the settings that name a column it reads; new names,
// values and find texts that spell the old name stay.
TEST(RenameColumnReferences, RewritesEveryColumnSettingAndNothingElse) {
    // In the cases, the rename's new_name "City", the filter's value "Country" and the calculated
    // name "Country" stay as they are, and the unmapped Region is untouched.
    const ColumnMapping mapping{{"Country", "Land"}, {"City", "Town"}};
    struct Case {
        const char* type;
        const char* before;
        const char* after;
    } cases[] = {
        {"filter", R"({"column": "Country", "condition": "equals", "value": "Country"})",
         R"({"column": "Land", "condition": "equals", "value": "Country"})"},
        {"filter",
         R"({"conditions": [{"column": "City", "condition": "contains", "value": "City"},
                            {"column": "Region", "condition": "empty"}], "logic": "OR"})",
         R"({"conditions": [{"column": "Town", "condition": "contains", "value": "City"},
                            {"column": "Region", "condition": "empty"}], "logic": "OR"})"},
        {"sort", R"({"column": "Country", "ascending": false})", R"({"column": "Land", "ascending": false})"},
        {"fill_empty", R"({"column": "City", "value": "City"})", R"({"column": "Town", "value": "City"})"},
        {"delete_column", R"({"column": "Country"})", R"({"column": "Land"})"},
        {"rename_column", R"({"column": "Country", "new_name": "City"})", R"({"column": "Land", "new_name": "City"})"},
        {"replace_values", R"({"column": "Country", "find": "Country", "replace": "City"})",
         R"({"column": "Land", "find": "Country", "replace": "City"})"},
        {"clean_text", R"({"columns": ["Country", "Notes", "City"], "operation": "trim"})",
         R"({"columns": ["Land", "Notes", "Town"], "operation": "trim"})"},
        // The single column is tested only when the step runs, but it is read all the same.
        {"clean_text", R"({"column": "City", "operation": "uppercase"})",
         R"({"column": "Town", "operation": "uppercase"})"},
        {"keep_columns", R"({"columns": ["City", "Country"]})", R"({"columns": ["Town", "Land"]})"},
        {"remove_duplicates", R"({"columns": ["Country"]})", R"({"columns": ["Land"]})"},
        {"keep_latest", R"({"key": "Country", "date_column": "City"})", R"({"key": "Land", "date_column": "Town"})"},
        {"calculate_column", R"({"name": "Country", "formula": "[Country] * 2"})",
         R"({"name": "Country", "formula": "[Land] * 2"})"},
        {"remove_empty_rows", "{}", "{}"},
    };
    // Each case checks the rewritten settings and the unchanged type. It also checks that the
    // input workflow still holds its old settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const Workflow original = steps({step(c.type, c.before)});
        const Workflow renamed = rename_column_references(original, mapping);
        EXPECT_EQ(renamed.actions.at(0).params, SettingValue::parse(c.after));
        EXPECT_EQ(renamed.actions.at(0).type, c.type);
        EXPECT_EQ(original.actions.at(0).params, SettingValue::parse(c.before)) << "the original was changed";
    }
}

TEST(RenameColumnReferences, FormulasRewriteBracketedNamesAndWholeBareNames) {
    struct Case {
        const char* formula;
        ColumnMapping mapping;
        const char* expected;
    } cases[] = {
        {"[Unit Price] * 2", {{"Unit Price", "UnitPrice"}}, "[UnitPrice] * 2"},
        // A new name that cannot stand bare is bracketed; one that can stays bare.
        {"Quantity * UnitPrice", {{"UnitPrice", "Unit Price"}}, "Quantity * [Unit Price]"},
        {"Quantity * UnitPrice", {{"Quantity", "Qty"}}, "Qty * UnitPrice"},
        // Only whole words: Qty is no part of Qty2 or Qty_Total, nor of a bracketed name.
        {"Qty2 + Qty_Total + [Qty Total] + Qty", {{"Qty", "Amount"}}, "Qty2 + Qty_Total + [Qty Total] + Amount"},
        // The e of a number's exponent is no word; × separates words outside brackets only.
        {"1e3 * e + Price×Qty + [Price×Qty]",
         {{"e", "Rate"}, {"Price", "Cost"}},
         "1e3 * Rate + Cost×Qty + [Price×Qty]"},
        {"[Ärger] + Größe", {{"Ärger", "Anger"}, {"Größe", "Size"}}, "[Anger] + Size"},
        // Mapped names swap without the first replacement feeding the second.
        {"[A] - B", {{"A", "B"}, {"B", "A"}}, "[B] - A"},
        // A name written with blanks inside the brackets is another name.
        {"[ Qty ] * Qty", {{"Qty", "N"}}, "[ Qty ] * N"},
    };
    // The settings are built directly, so that the formula text reaches the rewriter unescaped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        SettingValue params = SettingValue::object();
        params["name"] = "Total";
        params["formula"] = c.formula;
        const Workflow renamed = rename_column_references(steps({Action{"calculate_column", params}}), c.mapping);
        EXPECT_EQ(renamed.actions[0].params["formula"], c.expected);
        EXPECT_EQ(renamed.actions[0].params["name"], "Total");
    }
}

// A reference to a column that an earlier step makes or renames to stays: it reads that
// step's column, not the file's.
TEST(RenameColumnReferences, ChainsThroughRenamesAndLeavesMadeColumnsAlone) {
    // Step 0 reads the file's Country, so it becomes Land while its new name Nation stays. Step 1
    // reads Nation, which step 0 made. Step 2 makes a Country, so the later sort and the bare
    // Country in the last formula refer to that column and stay. Only Qty becomes Pieces.
    const Workflow original = steps({
        step("rename_column", R"({"column": "Country", "new_name": "Nation"})"),
        step("filter", R"({"column": "Nation", "condition": "equals", "value": "France"})"),
        step("calculate_column", R"({"name": "Country", "formula": "[Qty] * 2"})"),
        step("sort", R"({"column": "Country"})"),
        step("calculate_column", R"({"name": "Double", "formula": "Country + Qty"})"),
    });
    const Workflow renamed = rename_column_references(original, {{"Country", "Land"}, {"Qty", "Pieces"}});
    EXPECT_EQ(renamed.actions[0].params, SettingValue::parse(R"({"column": "Land", "new_name": "Nation"})"));
    EXPECT_EQ(renamed.actions[1].params["column"], "Nation");
    EXPECT_EQ(renamed.actions[2].params, SettingValue::parse(R"({"name": "Country", "formula": "[Pieces] * 2"})"));
    EXPECT_EQ(renamed.actions[3].params["column"], "Country");
    EXPECT_EQ(renamed.actions[4].params["formula"], "Country + Pieces");

    const Table next_week = make_table({{"Land", {T("France"), T("Spain")}}, {"Pieces", {I(2), I(5)}}});
    // The original reads Country and Qty from the file, and the new file has neither.
    EXPECT_EQ(unmatched_columns(original, next_week.names()), (Texts{"Country", "Qty"}));
    EXPECT_NO_THROW(validate_workflow(next_week, renamed));
    // After the filter on France, one row is left, and its Country is Pieces × 2 = 2 × 2 = 4.
    const RunResult result = run(next_week, renamed);
    EXPECT_EQ(result.after_rows, 1u);
    EXPECT_EQ(column_texts(result.dataframe, "Country"), (Texts{"4"}));
}

// Run on next week's file through the mapping, the starter gives what it gives on the file as
// it was, column name aside; the stored automation is not touched.
TEST(RenameColumnReferences, StarterOnRenamedFileMatchesTheOriginalRun) {
    // Builds the same orders under a chosen name for the country column, so the run on the old
    // file and the run on the new one differ only in that name.
    const auto orders = [](const char* country_name) {
        return make_table({{"OrderID", {I(1), I(2), I(2), I(3)}},
                           {"OrderDate", {D(2024, 3, 2), D(2024, 3, 1), D(2024, 3, 1), D(2024, 2, 9)}},
                           {country_name, {T("France"), T("France"), T("France"), T("Spain")}},
                           {"Quantity", {I(2), I(3), I(3), I(1)}},
                           {"UnitPrice", {R(1.5), I(4), I(4), I(9)}}});
    };
    const Workflow starter = starter_workflow();
    const RunResult expected = run(orders("Country"), starter);

    const Table next_week = orders("Land");
    // Without the mapping, the starter fails on the new file by naming Country and listing the new
    // file's columns.
    EXPECT_EQ(message_of([&] { validate_workflow(next_week, starter); }),
              "This workflow requires the column \"Country\", but it was not found in this file.\n\n"
              "Available columns:\nOrderID\nOrderDate\nLand\nQuantity\nUnitPrice");
    const Workflow matched = rename_column_references(starter, {{"Country", "Land"}});
    validate_workflow(next_week, matched);
    const RunResult actual = run(next_week, matched);
    // The statistics and every other column match the old run, the Land column holds what Country
    // held, and the stored starter still equals a fresh one.
    EXPECT_EQ(actual.statistics, expected.statistics);
    ASSERT_EQ(actual.dataframe.names(), (Texts{"OrderID", "OrderDate", "Land", "Quantity", "UnitPrice", "Total"}));
    for (const char* column : {"OrderID", "OrderDate", "Quantity", "UnitPrice", "Total"}) {
        EXPECT_EQ(column_texts(actual.dataframe, column), column_texts(expected.dataframe, column)) << column;
    }
    EXPECT_EQ(column_texts(actual.dataframe, "Land"), column_texts(expected.dataframe, "Country"));
    EXPECT_EQ(starter, starter_workflow());
}

// A new name containing "]" cannot be bracketed in a formula, so the rewrite is refused rather
// than producing a broken formula.
TEST(RenameColumnReferences, RefusesWhatCannotBeWritten) {
    const Workflow formula = steps({step("calculate_column", R"({"name": "Total", "formula": "[Price] * 2"})")});
    EXPECT_EQ(message_of([&] {
                  rename_column_references(formula, {{"Price", "Price]x"}});
              }),
              "The column \"Price]x\" cannot be used in a calculation, because its name contains \"]\".");
    // A workflow built with a third field of "compare" and no steps is refused before anything is
    // rewritten.
    Workflow guided{"Compare", {}, "compare"};
    EXPECT_EQ(message_of([&] {
                  rename_column_references(guided, {{"Price", "Cost"}});
              }),
              "Only an automation of steps can be matched to other columns.");
    // The copy passes the definition check: a name over the 512-character bound does not.
    const Workflow sort = steps({step("sort", R"({"column": "Price"})")});
    // The rewritten copy must still pass the definition check, so a 513-character name is refused
    // as invalid settings.
    EXPECT_EQ(message_of([&] {
                  rename_column_references(sort, {{"Price", std::string(513, 'x')}});
              }),
              "This workflow contains invalid action settings.");
}

// Country is read by both the filter and the formula but is listed once. The bare Quantity counts
// here, although required_columns ignores bare names. Total is made by a step and Sum is renamed
// from it, so neither is a file column, while When is.
TEST(FileColumnsRead, ListsEachFileColumnOnceInStepOrder) {
    const Workflow workflow = steps({
        step("filter", R"({"column": "Country", "condition": "not_empty"})"),
        step("clean_text", R"({"column": "Notes", "operation": "trim"})"),
        step("calculate_column", R"({"name": "Total", "formula": "Quantity * [Unit Price] + Country"})"),
        step("sort", R"({"column": "Total"})"),
        step("rename_column", R"({"column": "Total", "new_name": "Sum"})"),
        step("keep_latest", R"({"key": "Sum", "date_column": "When"})"),
    });
    EXPECT_EQ(file_columns_read(workflow), (Texts{"Country", "Notes", "Quantity", "Unit Price", "When"}));
    // Of the columns read, only Country and Unit Price are absent from the given list.
    EXPECT_EQ(unmatched_columns(workflow, {"Land", "Notes", "Quantity", "UnitPrice", "When"}),
              (Texts{"Country", "Unit Price"}));
}

// A source must be a column the automation reads from the file, and a target must be a column the
// file has.
TEST(CheckColumnMapping, RefusesUnusedSourcesAndMissingTargets) {
    const Workflow starter = starter_workflow();
    const Texts file{"OrderID", "Land", "Quantity", "UnitPrice", "OrderDate"};
    EXPECT_NO_THROW(check_column_mapping(starter, {{"Country", "Land"}}, file));
    // A column the file has may be mapped too, to another column of the file.
    EXPECT_NO_THROW(check_column_mapping(starter, {{"Quantity", "UnitPrice"}}, file));
    EXPECT_EQ(message_of([&] {
                  check_column_mapping(starter, {{"Region", "Land"}}, file);
              }),
              "This automation does not use a column named \"Region\", so it cannot be matched to another column.");
    // "Total" is made by a step: it is not read from the file.
    EXPECT_EQ(message_of([&] {
                  check_column_mapping(starter, {{"Total", "Land"}}, file);
              }),
              "This automation does not use a column named \"Total\", so it cannot be matched to another column.");
    // The target Lnd is not in the file, so the error is the missing-column message listing the
    // file's columns.
    EXPECT_EQ(message_of([&] {
                  check_column_mapping(starter, {{"Country", "Lnd"}}, file);
              }),
              "This workflow requires the column \"Lnd\", but it was not found in this file.\n\n"
              "Available columns:\nOrderID\nLand\nQuantity\nUnitPrice\nOrderDate");
}

// Loose equality ignores case and separators, and ß matches SS. Failing that, a guess is made only
// for a clearly closest spelling: Customers needs one added letter, while Costumer needs two
// changed letters. A tie, such as Prize and Pride, each one letter away from Price, gives no
// guess.
TEST(GuessColumn, PrefersLooseEqualityThenAClearlyClosestName) {
    struct Case {
        const char* missing;
        Texts candidates;
        std::optional<std::string> expected;
    } cases[] = {
        {"unit_price", {"Order", "Unit Price"}, "Unit Price"},
        {"OrderDate", {"Country", "order-date"}, "order-date"},
        {"Straße", {"STRASSE"}, "STRASSE"},
        // A real rename is no spelling: nothing is close enough.
        {"Country", {"Land", "Region", "City"}, std::nullopt},
        {"Country", {"Land", "Contry", "City"}, "Contry"},
        {"Customer", {"Costumer", "Customers"}, "Customers"},
        // Loose equality wins over a closer spelling.
        {"Unit Price", {"Unit Prices", "UNIT_PRICE"}, "UNIT_PRICE"},
        // Two equally good candidates give no guess.
        {"Price", {"Prize", "Pride"}, std::nullopt},
        {"Unit Price", {"unit_price", "UnitPrice"}, std::nullopt},
        {"Qty", {"Qt", "Qty_2"}, std::nullopt},
        {"Qty", {}, std::nullopt},
        {"_", {"-"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        EXPECT_EQ(guess_column(c.missing, c.candidates), c.expected);
    }
}

// Country and unit_price are read but not in the file, while County is. Guesses are drawn only
// from the file columns the automation does not read, so the close County is passed over, Land is
// too far, and unit_price loosely equals Unit Price.
TEST(ProposeColumnMatches, GuessesAmongTheColumnsTheAutomationDoesNotRead) {
    const Workflow workflow = steps({
        step("filter", R"({"column": "Country", "condition": "equals", "value": "France"})"),
        step("sort", R"({"column": "County"})"),
        step("fill_empty", R"({"column": "unit_price", "value": "0"})"),
    });
    const std::vector<ColumnMatch> matches = propose_column_matches(workflow, {"County", "Unit Price", "Land"});
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].missing, "Country");
    EXPECT_EQ(matches[0].guess, std::nullopt) << "County is read by the automation already";
    EXPECT_EQ(matches[1].missing, "unit_price");
    EXPECT_EQ(matches[1].guess, "Unit Price");
}

}  // namespace
}  // namespace loomtide
