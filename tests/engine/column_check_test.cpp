/*
 * Tests the checks made on a workflow before any step runs. required_columns lists the columns
 * that step settings name, and validate_workflow throws a WorkflowError for the first problem it
 * finds. The order is: no steps, then invalid settings, then an unsupported action, then a missing
 * column in step order. A column is checked against the table as the earlier steps leave it, while
 * the message lists the table's own columns. Steps are built from an action type and JSON
 * settings.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "engine/column_check.h"
#include "support/table_builder.h"
#include "support/workflow_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
using Texts = std::vector<std::string>;

// Country appears twice because duplicates are kept. Steps without column settings add nothing. A
// formula contributes only its bracketed names, blanks kept as in " Qty ", and not the bare Tax. A
// rename contributes only its source. Total is listed even though an earlier step makes it, so
// this list does not account for made columns.
TEST(RequiredColumns, ListsNamedColumnsInStepOrderWithDuplicates) {
    const Workflow workflow{
        "Check",
        {
            step("filter", R"({"conditions": [{"column": "Country", "condition": "equals"},
                                                                  {"column": "Qty", "condition": "empty"}]})"),
            step("filter", R"({"column": "City", "condition": "empty"})"),
            step("remove_empty_rows", "{}"),
            step("remove_duplicates", R"({"columns": ["OrderID", "Country"]})"),
            step("remove_duplicates", "{}"),
            step("calculate_column", R"({"name": "Total", "formula": "[Unit Price] * [ Qty ] + Tax"})"),
            step("rename_column", R"({"column": "Amount", "new_name": "Sum"})"),
            step("clean_text", R"({"column": "Notes", "operation": "trim"})"),
            step("clean_text", R"({"columns": ["A", "B"], "operation": "trim"})"),
            step("keep_latest", R"({"key": "Key", "date_column": "When"})"),
            step("sort", R"({"column": "Total"})"),
        }};
    EXPECT_EQ(required_columns(workflow), (Texts{"Country", "Qty", "City", "OrderID", "Country", "Unit Price", " Qty ",
                                                 "Amount", "A", "B", "Key", "When", "Total"}));
}

// Bare names in a formula are not required columns.
TEST(RequiredColumns, FormulaWithoutBracketsRequiresNothing) {
    const Workflow workflow{"Check",
                            {step("calculate_column", R"({"name": "Total", "formula": "Quantity * UnitPrice"})")}};
    EXPECT_TRUE(required_columns(workflow).empty());
}

// "ascending": 1 is a number where the sort expects something else, so its settings are invalid.
// "amount" is missing although Amount exists, so column names are matched with case.
TEST(ValidateWorkflow, StopsAtTheFirstProblemInItsOrder) {
    const Table table = make_table({{"Amount", {I(1)}}, {"Name", {T("x")}}});
    struct Case {
        Workflow workflow;
        const char* message;
    } cases[] = {
        // No steps comes first, even before an invalid name.
        {Workflow{"", {}}, "Add at least one step before running this automation."},
        {Workflow{"Bad", {step("sort", R"({"column": "Amount", "ascending": 1})")}},
         "This workflow contains invalid action settings."},
        {Workflow{"Bad", {step("pivot", "{}")}}, "This workflow contains an unsupported action."},
        {Workflow{"Case", {step("sort", R"({"column": "amount"})")}},
         "This workflow requires the column \"amount\", but it was not found in this file.\n\n"
         "Available columns:\nAmount\nName"},
        // The first missing column in step order is named, not the first in the table.
        {Workflow{"Two", {step("sort", R"({"column": "Zeta"})"), step("delete_column", R"({"column": "Alpha"})")}},
         "This workflow requires the column \"Zeta\", but it was not found in this file.\n\n"
         "Available columns:\nAmount\nName"},
        // Columns that earlier steps take away are missing for the later ones; the message
        // still lists the table's own columns.
        {Workflow{"Renamed",
                  {step("rename_column", R"({"column": "Amount", "new_name": "Total"})"),
                   step("sort", R"({"column": "Amount"})")}},
         "This workflow requires the column \"Amount\", but it was not found in this file.\n\n"
         "Available columns:\nAmount\nName"},
        {Workflow{"Deleted",
                  {step("delete_column", R"({"column": "Name"})"),
                   step("fill_empty", R"({"column": "Name", "value": "x"})")}},
         "This workflow requires the column \"Name\", but it was not found in this file.\n\n"
         "Available columns:\nAmount\nName"},
        {Workflow{"Left out",
                  {step("keep_columns", R"({"columns": ["Amount"]})"), step("sort", R"({"column": "Name"})")}},
         "This workflow requires the column \"Name\", but it was not found in this file.\n\n"
         "Available columns:\nAmount\nName"},
        // A column no step makes fails before anything runs, even after steps that make others.
        {Workflow{"Nobody",
                  {step("calculate_column", R"({"name": "Total", "formula": "[Amount] * 2"})"),
                   step("sort", R"({"column": "Totals"})")}},
         "This workflow requires the column \"Totals\", but it was not found in this file.\n\n"
         "Available columns:\nAmount\nName"},
    };
    // A workflow that passes validation fails the case, since every case here must be refused.
    for (const auto& c : cases) {
        try {
            validate_workflow(table, c.workflow);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const WorkflowError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // Columns that earlier steps make or rename can be used by the later ones.
    EXPECT_NO_THROW(validate_workflow(
        table, Workflow{"Made",
                        {step("calculate_column", R"({"name": " Total ", "formula": "[Amount] * 2"})"),
                         step("sort", R"({"column": "Total"})"),
                         step("rename_column", R"({"column": "Name", "new_name": " Country"})"),
                         step("filter", R"({"column": "Country", "condition": "not_empty"})"),
                         step("keep_columns", R"({"columns": ["Country", "Total"]})"),
                         step("remove_duplicates", R"({"columns": ["Total", "Country"]})")}}));
    // The single column of clean_text and the bare Price of a formula are not checked here, so
    // both pass validation on this table.
    EXPECT_NO_THROW(
        validate_workflow(table, Workflow{"Fine",
                                          {step("clean_text", R"({"column": "Missing", "operation": "trim"})"),
                                           step("calculate_column", R"({"name": "T", "formula": "Price * 2"})")}}));
}

}  // namespace
}  // namespace loomtide
