// Whole numbers with missing cells stay an integer column through every step: a gap never turns
// 10259 into 10259.0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runner.h"
#include "support/settings.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
using Texts = std::vector<std::string>;

// Fixture with a gap in each of ID (row 1), Qty (row 2) and Price (row 4). ID repeats 3 in rows 0
// and 3, so the duplicate and latest-per-key steps have a group to collapse. When gives every row
// a distinct date.
Table orders_with_gaps() {
    return make_table({
        {"ID", {I(3), M(), I(10259), I(3), I(-7)}},
        {"Qty", {I(4), I(2), M(), I(4), I(1)}},
        {"Price", {R(2.5), R(1.0), R(3.0), R(2.5), M()}},
        {"When", {T("2024-01-02"), T("2024-01-01"), T("2024-01-03"), T("2024-01-05"), T("2024-01-04")}},
    });
}

// Every case runs one handler on the same fixture and checks both the column kind and its text
// form. A gap that widened integers to reals would show as "10259.0" even where the kind check
// passed.
TEST(IntegerGaps, EveryStepKeepsWholeNumbersWhole) {
    struct Case {
        const char* type;
        const char* params;
        const char* column;  // the column looked at in the result
        ColumnKind kind;
        // Expected column_texts output in row order, with "<missing>" standing for a gap.
        Texts texts;
    };
    // Expected ID text whenever a step keeps every row and value, reused by the cases that only
    // rename, keep or delete columns.
    const Texts ids = {"3", "<missing>", "10259", "3", "-7"};  // the ID column as it was
    // Worked numbers: "Qty * ID" gives 4*3=12 in row 0 and 1*-7=-7 in row 4, and a gap in either
    // operand (rows 1 and 2) gives a gap. "ID / 2" turns real because 3/2 is 1.5. Filling with 0
    // keeps integers, while filling with 0.5 makes every value real. keep_latest drops row 0, the
    // older of the two 3s, and lists the rest newest date first (01-05, 01-04, 01-03, 01-01).
    const std::vector<Case> cases = {
        {"filter",
         R"({"column": "Qty", "condition": "greater_than", "value": "1"})",
         "ID",
         ColumnKind::integer,
         {"3", "<missing>", "3"}},
        {"filter", R"({"column": "ID", "condition": "empty"})", "Qty", ColumnKind::integer, {"2"}},
        {"filter",
         R"({"column": "ID", "condition": "equals", "value": "10259"})",
         "ID",
         ColumnKind::integer,
         {"10259"}},
        {"sort", R"({"column": "ID"})", "ID", ColumnKind::integer, {"-7", "3", "3", "10259", "<missing>"}},
        {"sort",
         R"({"column": "ID", "ascending": false})",
         "ID",
         ColumnKind::integer,
         {"10259", "3", "3", "-7", "<missing>"}},
        {"remove_duplicates",
         R"({"columns": ["ID", "Qty"]})",
         "ID",
         ColumnKind::integer,
         {"3", "<missing>", "10259", "-7"}},
        {"remove_empty_rows", "{}", "ID", ColumnKind::integer, ids},
        {"keep_latest",
         R"({"key": "ID", "date_column": "When"})",
         "ID",
         ColumnKind::integer,
         {"3", "-7", "10259", "<missing>"}},
        {"fill_empty", R"({"column": "ID", "value": 0})", "ID", ColumnKind::integer, {"3", "0", "10259", "3", "-7"}},
        {"fill_empty",
         R"({"column": "ID", "value": 0.5})",
         "ID",
         ColumnKind::real,
         {"3.0", "0.5", "10259.0", "3.0", "-7.0"}},
        {"fill_empty", R"({"column": "Qty", "value": "none"})", "Qty", ColumnKind::text, {"4", "2", "none", "4", "1"}},
        {"calculate_column",
         R"({"name": "Total", "formula": "Qty * ID"})",
         "Total",
         ColumnKind::integer,
         {"12", "<missing>", "<missing>", "12", "-7"}},
        {"calculate_column",
         R"({"name": "Total", "formula": "-ID + 1 - Qty"})",
         "Total",
         ColumnKind::integer,
         {"-6", "<missing>", "<missing>", "-6", "7"}},
        {"calculate_column",
         R"({"name": "Total", "formula": "Qty * Price"})",
         "Total",
         ColumnKind::real,
         {"10.0", "2.0", "<missing>", "10.0", "<missing>"}},
        {"calculate_column",
         R"({"name": "Total", "formula": "ID / 2"})",
         "Total",
         ColumnKind::real,
         {"1.5", "<missing>", "5129.5", "1.5", "-3.5"}},
        {"rename_column", R"({"column": "ID", "new_name": "Key"})", "Key", ColumnKind::integer, ids},
        {"keep_columns", R"({"columns": ["ID"]})", "ID", ColumnKind::integer, ids},
        {"delete_column", R"({"column": "Qty"})", "ID", ColumnKind::integer, ids},
        {"replace_values",
         R"({"column": "ID", "find": "3", "replace": "three"})",
         "ID",
         ColumnKind::text,
         {"three", "<missing>", "10259", "three", "-7"}},
        {"clean_text", R"({"column": "ID", "operation": "trim"})", "ID", ColumnKind::text, ids},
    };
    // One table is passed to every case, so each case starts from the same fixture.
    const Table table = orders_with_gaps();
    // The fixture must already be an integer column despite its gap; otherwise every case below
    // would start from a different state than intended.
    ASSERT_EQ(table.column(0)->kind(), ColumnKind::integer);
    for (const auto& c : cases) {
        // Labels each failure with the step type and its settings, since all cases report through
        // the same three expectations.
        const std::string what = std::string(c.type) + " " + c.params;
        // The handler is looked up by its type string and called with the table and the parsed
        // settings.
        const StepOutcome outcome = find_handler(c.type)(table, json(c.params));
        const auto position = outcome.table.find(c.column);
        // Stops the case here, because the next lines dereference the position.
        ASSERT_TRUE(position.has_value()) << what;
        EXPECT_EQ(outcome.table.column(*position)->kind(), c.kind) << what;
        EXPECT_EQ(column_texts(outcome.table, c.column), c.texts) << what;
    }
}

}  // namespace
}  // namespace loomtide
