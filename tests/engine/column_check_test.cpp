#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "engine/column_check.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
using Texts = std::vector<std::string>;

Action step(const char* type, const char* params) {
    return Action{type, SettingValue::parse(params)};
}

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

TEST(RequiredColumns, FormulaWithoutBracketsRequiresNothing) {
    const Workflow workflow{"Check",
                            {step("calculate_column", R"({"name": "Total", "formula": "Quantity * UnitPrice"})")}};
    EXPECT_TRUE(required_columns(workflow).empty());
}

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
        // A column made by an earlier step is still missing from the input.
        {Workflow{"Made",
                  {step("rename_column", R"({"column": "Amount", "new_name": "Total"})"),
                   step("sort", R"({"column": "Total"})")}},
         "This workflow requires the column \"Total\", but it was not found in this file.\n\n"
         "Available columns:\nAmount\nName"},
    };
    for (const auto& c : cases) {
        try {
            validate_workflow(table, c.workflow);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const WorkflowError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    EXPECT_NO_THROW(
        validate_workflow(table, Workflow{"Fine",
                                          {step("clean_text", R"({"column": "Missing", "operation": "trim"})"),
                                           step("calculate_column", R"({"name": "T", "formula": "Price * 2"})")}}));
}

}  // namespace
}  // namespace loomtide
