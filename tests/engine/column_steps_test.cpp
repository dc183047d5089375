/*
 * Checks the column-level steps. require_column's lookup and failure messages are covered, along
 * with delete, keep and rename sharing column storage with their input, and the matching rules of
 * replace_values. It also covers how fill_empty chooses the resulting column kind, and
 * clean_text's case mapping. Each test builds a small table with make_table, calls an action's
 * apply with JSON settings, and compares the result's names, cell texts, kinds and statistics
 * string. Expected failures are read through failure_of, which returns the raised WorkflowError's
 * message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "engine/actions/clean_text.h"
#include "engine/actions/delete_column.h"
#include "engine/actions/fill_empty.h"
#include "engine/actions/keep_columns.h"
#include "engine/actions/rename_column.h"
#include "engine/actions/replace_values.h"
#include "engine/common.h"
#include "support/failure.h"
#include "support/settings.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
using Texts = std::vector<std::string>;

// The message of the WorkflowError that a body raises, or "(no error)".
constexpr auto failure_of = &loomtide::testing::failure_message<WorkflowError>;

// An exact name returns that name. A null, empty, numeric or array setting all give the same
// missing-setting message. A name differing only in case, such as "amount" against "Amount",
// counts as absent, and the message lists the table's columns one per line in table order.
TEST(RequireColumn, NamesTheColumnOrFailsWithItsMessages) {
    const Table table = make_table({{"Amount", {I(1)}}, {"Name", {T("x")}}});
    EXPECT_EQ(require_column(table, SettingValue("Amount")), "Amount");
    for (const SettingValue& setting : {SettingValue(), SettingValue(""), SettingValue(3), SettingValue::array()}) {
        EXPECT_EQ(failure_of([&] { require_column(table, setting); }), "An action is missing its column setting.");
    }
    EXPECT_EQ(failure_of([&] { require_column(table, SettingValue("amount")); }),
              "This workflow requires the column \"amount\", but it was not found in this file.\n\n"
              "Available columns:\nAmount\nName");
}

TEST(ColumnSteps, DeleteRenameAndKeepShareTheColumnsTheyKeep) {
    const Table table = make_table({{"A", {I(1)}}, {"B", {I(2)}}, {"C", {I(3)}}});

    // The steps below all take the same three-column input, so each result can be compared with
    // it.
    const auto deleted = actions::delete_column::apply(table, json(R"({"column": "B"})"));
    EXPECT_EQ(deleted.table.names(), (Texts{"A", "C"}));
    // Comparing .get() pointers checks that the output holds the input's own column object rather
    // than a copy. After B is deleted, index 1 of the result is input column 2, which is C.
    EXPECT_EQ(deleted.table.column(1).get(), table.column(2).get());
    EXPECT_EQ(deleted.statistics, "Column B deleted");

    const auto kept = actions::keep_columns::apply(table, json(R"({"columns": ["C", "A"]})"));
    // Output order follows the settings list, C then A, not the table's order.
    EXPECT_EQ(kept.table.names(), (Texts{"C", "A"}));
    EXPECT_EQ(kept.table.column(0).get(), table.column(2).get());
    // The count is the input's columns minus the ones kept: 3 − 2 = 1.
    EXPECT_EQ(kept.statistics, "1 columns removed");

    // A column named twice is kept once.
    const auto twice = actions::keep_columns::apply(table, json(R"({"columns": ["A", "A"]})"));
    // Only A survives, so 3 − 1 = 2 columns are reported removed, not 1.
    EXPECT_EQ(twice.table.names(), (Texts{"A"}));
    EXPECT_EQ(twice.statistics, "2 columns removed");

    // The new name is trimmed, so " Total " becomes "Total". The renamed column is still the
    // input's object.
    const auto renamed = actions::rename_column::apply(table, json(R"({"column": "B", "new_name": " Total "})"));
    EXPECT_EQ(renamed.table.names(), (Texts{"A", "Total", "C"}));
    EXPECT_EQ(renamed.table.column(1).get(), table.column(1).get());
    EXPECT_EQ(renamed.statistics, "B renamed to Total");

    // "B " trims to "B", the column's own name. So no duplicate-name error is raised, the names
    // are unchanged, and the statistics still report a rename.
    const auto same = actions::rename_column::apply(table, json(R"({"column": "B", "new_name": "B "})"));
    EXPECT_EQ(same.table.names(), table.names());
    EXPECT_EQ(same.statistics, "B renamed to B");
}

// Each case pairs an action's apply with settings and the WorkflowError message it must raise.
// std::function lets different actions share one loop over the same two-column table.
TEST(ColumnSteps, GuardsAndMissingColumnsFailWithTheirMessages) {
    const Table table = make_table({{"Amount", {I(1)}}, {"Total", {I(2)}}});
    struct Case {
        std::function<StepOutcome(const Table&, const SettingValue&)> apply;
        const char* params;
        const char* message;
    } cases[] = {
        {actions::rename_column::apply, R"({"column": "Amount", "new_name": "Total"})",
         "A column named \"Total\" already exists."},
        {actions::rename_column::apply, R"({"column": "Amount", "new_name": "  "})",
         "Rename column needs a new column name."},
        {actions::keep_columns::apply, R"({"columns": []})", "Choose at least one column to keep."},
        {actions::keep_columns::apply, R"({})", "Choose at least one column to keep."},
        {actions::replace_values::apply, R"({"column": "Amount", "find": "1", "mode": "regex"})",
         "Replace values has an invalid match option."},
        {actions::clean_text::apply, R"({"column": "Amount", "operation": "title"})",
         "Clean text has an invalid option."},
        {actions::clean_text::apply, R"({"operation": "trim"})", "An action is missing its column setting."},
        {actions::delete_column::apply, R"({})", "An action is missing its column setting."},
    };
    for (const auto& c : cases) {
        // The settings text is streamed into the failure output so a failing case can be
        // identified.
        EXPECT_EQ(failure_of([&] { c.apply(table, json(c.params)); }), c.message) << c.params;
    }
    try {
        // Columns are checked in list order. "Total" exists, "Qty" is the first one absent and is
        // the one reported, and "Price" is never reached.
        actions::keep_columns::apply(table, json(R"({"columns": ["Total", "Qty", "Price"]})"));
        ADD_FAILURE() << "a missing column was kept";
    } catch (const MissingColumnError& error) {
        EXPECT_EQ(error.column(), "Qty");
    }
    // The column test comes before the option test.
    EXPECT_THROW(actions::clean_text::apply(table, json(R"({"column": "x", "operation": "title"})")),
                 MissingColumnError);
}

// The default mode compares a whole cell's text, case-folded, so the cell shown as "3.0" misses
// "3" but matches "3.0". "Paris " keeps its space and is not matched. Contains mode replaces every
// occurrence ("cocoa" → "CoCoa") and takes find and replace literally: "." matches only the dot
// and "\\1" is inserted as written. The count is of cells matched, not cells changed, as the
// empty-find case shows with 2.
TEST(ReplaceValues, MatchesWholeCellsOrPartsIgnoringCase) {
    struct Case {
        std::vector<Cell> cells;
        const char* params;
        Texts expected;
        const char* statistics;
    } cases[] = {
        {{R(3.0), M()},
         R"({"column": "v", "find": "3", "replace": "x"})",
         {"3.0", "<missing>"},
         "0 values replaced in v"},
        {{R(3.0), R(2.5)}, R"({"column": "v", "find": "3.0", "replace": "x"})", {"x", "2.5"}, "1 values replaced in v"},
        {{T("PARIS"), T("Paris"), T("Paris "), M()},
         R"({"column": "v", "find": "paris", "replace": "Paris"})",
         {"Paris", "Paris", "Paris ", "<missing>"},
         "2 values replaced in v"},
        {{T("cocoa"), T("tea")},
         R"({"column": "v", "find": "co", "replace": "Co", "mode": "contains"})",
         {"CoCoa", "tea"},
         "1 values replaced in v"},
        {{T("a.b"), T("axb")},
         R"({"column": "v", "find": ".", "replace": "\\1", "mode": "contains"})",
         {"a\\1b", "axb"},
         "1 values replaced in v"},
        // Folding changes lengths: the ß of Straße is found by SS and replaced as one character;
        // a lone s does not split it.
        {{T("Straße 5"), T("MASSE")},
         R"({"column": "v", "find": "SS", "replace": "_", "mode": "contains"})",
         {"Stra_e 5", "MA_E"},
         "2 values replaced in v"},
        {{T("ß"), T("Éclair éCLAIR")},
         R"({"column": "v", "find": "é", "replace": "e", "mode": "contains"})",
         {"ß", "eclair eCLAIR"},
         "1 values replaced in v"},
        {{T("ß")},
         R"({"column": "v", "find": "s", "replace": "t", "mode": "contains"})",
         {"ß"},
         "0 values replaced in v"},
        {{T("İstanbul")},
         R"({"column": "v", "find": "stan", "replace": "-", "mode": "contains"})",
         {"İ-bul"},
         "1 values replaced in v"},
        // An empty find text matches every present cell and changes none.
        {{T("ab"), M(), I(4)},
         R"({"column": "v", "find": "", "replace": "x", "mode": "contains"})",
         {"ab", "<missing>", "4"},
         "2 values replaced in v"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh one-column table named "v".
        const Table table = make_table({{"v", c.cells}});
        const auto outcome = actions::replace_values::apply(table, json(c.params));
        EXPECT_EQ(column_texts(outcome.table, "v"), c.expected) << c.params;
        EXPECT_EQ(outcome.statistics, c.statistics) << c.params;
    }
}

// Replacing "1" with "one" makes the column's kind text, but row 1 keeps its integer cell kind.
// Column w is untouched and shared by pointer.
TEST(ReplaceValues, ReplacingIntoANumberColumnMakesItTextKeepingOtherNumbers) {
    const Table table = make_table({{"v", {I(1), I(2)}}, {"w", {I(0), I(0)}}});
    const auto outcome =
        actions::replace_values::apply(table, json(R"({"column": "v", "find": "1", "replace": "one"})"));
    const Column& column = *outcome.table.column(0);
    EXPECT_EQ(column.kind(), ColumnKind::text);
    EXPECT_EQ(column.cell_kind(0), CellKind::text);
    EXPECT_EQ(column.cell_kind(1), CellKind::integer);
    EXPECT_EQ(outcome.table.column(1).get(), table.column(1).get());
}

// Missing cells, empty text and whitespace-only text all count as empty, so 3 of the 4 cells are
// filled and "x" is kept.
TEST(FillEmpty, FillsBlankCellsWithTheValueOfItsKind) {
    const Table table = make_table({{"v", {M(), T(""), T("  "), T("x")}}});
    const auto outcome = actions::fill_empty::apply(table, json(R"({"column": "v", "value": "Unassigned"})"));
    EXPECT_EQ(column_texts(outcome.table, "v"), (Texts{"Unassigned", "Unassigned", "Unassigned", "x"}));
    EXPECT_EQ(outcome.statistics, "3 empty values filled in v");

    const Table reals = make_table({{"v", {R(1.5), M()}}});
    // The fill value's JSON type decides the result. A number keeps the column real, a string
    // turns it to text, and false is shown as "False".
    const auto number = actions::fill_empty::apply(reals, json(R"({"column": "v", "value": 0})"));
    EXPECT_EQ(number.table.column(0)->kind(), ColumnKind::real);
    EXPECT_EQ(column_texts(number.table, "v"), (Texts{"1.5", "0.0"}));
    const auto text = actions::fill_empty::apply(reals, json(R"({"column": "v", "value": "none"})"));
    EXPECT_EQ(text.table.column(0)->kind(), ColumnKind::text);
    const auto flag = actions::fill_empty::apply(reals, json(R"({"column": "v", "value": false})"));
    EXPECT_EQ(column_texts(flag.table, "v"), (Texts{"1.5", "False"}));

    // Whole numbers filled into an integer column with gaps keep it integer; a real makes it real.
    const Table whole = make_table({{"v", {I(10259), M()}}});
    // Whole number 4 keeps the integer kind. Filling 0.5 widens the column to real, so 10259 is
    // then shown as "10259.0".
    const auto kept = actions::fill_empty::apply(whole, json(R"({"column": "v", "value": 4})"));
    EXPECT_EQ(kept.table.column(0)->kind(), ColumnKind::integer);
    EXPECT_EQ(column_texts(kept.table, "v"), (Texts{"10259", "4"}));
    const auto widened = actions::fill_empty::apply(whole, json(R"({"column": "v", "value": 0.5})"));
    EXPECT_EQ(widened.table.column(0)->kind(), ColumnKind::real);
    EXPECT_EQ(column_texts(widened.table, "v"), (Texts{"10259.0", "0.5"}));

    // A column of only missing cells is a real column, and stays one when a whole number fills it.
    const Table empty = make_table({{"v", {M(), M()}}});
    // ASSERT rather than EXPECT, since the checks after it depend on the starting kind being real.
    ASSERT_EQ(empty.column(0)->kind(), ColumnKind::real);
    const auto zero = actions::fill_empty::apply(empty, json(R"({"column": "v", "value": 0})"));
    EXPECT_EQ(zero.table.column(0)->kind(), ColumnKind::real);
    EXPECT_EQ(column_texts(zero.table, "v"), (Texts{"0.0", "0.0"}));
}

// Uppercase maps "straße" to "STRASSE", growing the text, while the other sample, "Ǆ", is already
// upper case and stays as it is. Lowercase maps "ÉCOLE" to "école" and "ǅ" to "ǆ". Integer, real
// and boolean cells become the texts "42", "3.0" and "True" even under trim, and the missing cell
// stays missing.
TEST(CleanText, TrimsOrMapsCaseAndTurnsEveryCellIntoText) {
    struct Case {
        std::vector<Cell> cells;
        const char* operation;
        Texts expected;
    } cases[] = {
        {{T("  John  Smith "), M()}, "trim", {"John  Smith", "<missing>"}},
        {{T("straße"), T("Ǆ")}, "uppercase", {"STRASSE", "Ǆ"}},
        {{T("ÉCOLE"), T("ǅ")}, "lowercase", {"école", "ǆ"}},
        {{I(42), R(3.0), B(true), M()}, "trim", {"42", "3.0", "True", "<missing>"}},
    };
    for (const auto& c : cases) {
        // The operation is set onto params after parsing, so one template serves every case.
        SettingValue params = json(R"({"columns": ["v"]})");
        params["operation"] = c.operation;
        const auto outcome = actions::clean_text::apply(make_table({{"v", c.cells}}), params);
        EXPECT_EQ(column_texts(outcome.table, "v"), c.expected) << c.operation;
        EXPECT_EQ(outcome.table.column(0)->kind(), ColumnKind::text);
        // Every row must end up either a text cell or missing, whatever its kind before.
        for (std::size_t row = 0; row < c.cells.size(); ++row) {
            EXPECT_TRUE(outcome.table.column(0)->cell_kind(row) == CellKind::text ||
                        outcome.table.column(0)->is_missing(row));
        }
    }
    const auto two = actions::clean_text::apply(make_table({{"A", {T("a")}}, {"B", {T("b")}}}),
                                                json(R"({"columns": ["A", "B"], "operation": "uppercase"})"));
    // The statistics line counts the columns cleaned, here 2.
    EXPECT_EQ(two.statistics, "Text cleaned in 2 column(s)");
    EXPECT_EQ(column_texts(two.table, "B"), (Texts{"B"}));
}

}  // namespace
}  // namespace loomtide
