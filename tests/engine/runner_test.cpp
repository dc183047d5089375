/*
 * Tests the workflow runner. This covers the HANDLERS table of step types, run applying a Workflow
 * to an input Table, and what run reports (row counts before and after, one statistics line per
 * step) or refuses. Workflows are built with steps and step from JSON setting strings, and
 * failures are checked through failure_of or by catching the specific error type. Further tests
 * cover an unchanged input table, the 500-column limit on input and on result, zero-row tables,
 * and log lines that carry step types and row counts but no cell values or column names.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/limits.h"
#include "core/logging_setup.h"
#include "engine/runner.h"
#include "support/failure.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"
#include "support/workflow_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
using Texts = std::vector<std::string>;

// The message of the WorkflowError that a body raises, or "(no error)".
constexpr auto failure_of = &loomtide::testing::failure_message<WorkflowError>;

// Every cell of every column as text, to compare whole tables.
std::vector<Texts> snapshot(const Table& table) {
    // Columns are read by name through column_texts, in the table's own column order.
    std::vector<Texts> out;
    for (const auto& name : table.names()) {
        out.push_back(column_texts(table, name));
    }
    return out;
}

Table orders() {
    // Row 4 is missing in every column, rows 1 and 2 are identical, and the France rows differ in
    // case and spacing.
    return make_table({{"OrderID", {T("1"), T("2"), T("2"), T("3"), M(), T("4")}},
                       {"Country", {T("France"), T("Spain"), T("Spain"), T(" france"), M(), T("FRANCE")}},
                       {"Quantity", {I(2), I(1), I(1), I(5), M(), I(3)}},
                       {"OrderDate", {D(2024, 3, 1), D(2024, 1, 1), D(2024, 1, 1), D(2024, 2, 1), M(), M()}}});
}

TEST(Handlers, CoverEveryStepTypeInTheirFixedOrder) {
    Texts types;
    // HANDLERS is walked in its own order, and every entry must have a handler.
    for (const auto& [type, handler] : HANDLERS) {
        types.emplace_back(type);
        EXPECT_NE(handler, nullptr);
    }
    EXPECT_EQ(types,
              (Texts{"filter", "remove_duplicates", "remove_empty_rows", "delete_column", "rename_column", "sort",
                     "keep_columns", "replace_values", "fill_empty", "clean_text", "calculate_column", "keep_latest"}));
    // An unknown type gives a null handler rather than an error.
    EXPECT_EQ(find_handler("pivot"), nullptr);
}

TEST(Run, AppliesStepsInOrderAndReportsOneLinePerStep) {
    const Table input = orders();
    const Workflow workflow = steps({
        step("remove_empty_rows", "{}"),
        step("filter", R"({"column": "Country", "condition": "equals", "value": "France"})"),
        step("sort", R"({"column": "OrderDate", "ascending": false})"),
    });
    // Trace: remove_empty_rows drops row 4 (6 to 5 rows). The France filter keeps rows 0, 3 ("
    // france") and 5 ("FRANCE") and excludes the two Spain rows. Sorting by date descending puts
    // 2024-03-01, then 2024-02-01, then row 5's missing date last, which gives IDs 1, 3, 4.
    const RunResult result = run(input, workflow);
    EXPECT_EQ(result.before_rows, 6u);
    EXPECT_EQ(result.after_rows, 3u);
    EXPECT_EQ(column_texts(result.dataframe, "OrderID"), (Texts{"1", "3", "4"}));
    EXPECT_EQ(result.statistics,
              (Texts{"1 empty rows removed", "2 rows excluded by filters", "Sorted by OrderDate descending"}));
}

TEST(Run, NeverChangesItsInputTable) {
    const Table input = orders();
    const auto before = snapshot(input);
    const Workflow workflow = steps({
        step("remove_empty_rows", "{}"),
        step("fill_empty", R"({"column": "Country", "value": "none"})"),
        step("replace_values", R"({"column": "Country", "find": "spain", "replace": "ES"})"),
        step("clean_text", R"({"column": "Country", "operation": "uppercase"})"),
        step("rename_column", R"({"column": "Quantity", "new_name": "Qty"})"),
        step("sort", R"({"column": "OrderID", "ascending": false})"),
    });
    // Two runs on one input must leave it unchanged and give equal tables and statistics.
    const RunResult first = run(input, workflow);
    const RunResult second = run(input, workflow);
    EXPECT_EQ(snapshot(input), before);
    EXPECT_EQ(input.names(), (Texts{"OrderID", "Country", "Quantity", "OrderDate"}));
    EXPECT_EQ(snapshot(first.dataframe), snapshot(second.dataframe));
    EXPECT_EQ(first.statistics, second.statistics);
}

TEST(Run, RefusesWhatCannotRunBeforeAnyStep) {
    const Table input = orders();
    // A missing input and an empty workflow are both refused before any step runs.
    EXPECT_EQ(failure_of([&] { run(std::nullopt, steps({step("remove_empty_rows", "{}")})); }),
              "No valid spreadsheet data was provided.");
    EXPECT_EQ(failure_of([&] { run(input, steps({})); }), "Add at least one action before running this workflow.");

    ColumnBuilder wide_column(1);
    wide_column.append_integer(1);
    const ColumnPtr cell = wide_column.finish();
    std::vector<std::string> names;
    std::vector<ColumnPtr> columns;
    // The loop bound <= gives MAX_COLUMNS + 1 columns, all sharing one single-cell column.
    for (std::size_t i = 0; i <= MAX_COLUMNS; ++i) {
        names.push_back("c" + std::to_string(i));
        columns.push_back(cell);
    }
    const Table too_wide(names, columns);
    try {
        run(too_wide, steps({step("remove_empty_rows", "{}")}));
        ADD_FAILURE() << "a table of 501 columns ran";
    } catch (const FileReadError&) {
        ADD_FAILURE() << "the input limit must be reported as a failure of the run";
    } catch (const WorkflowError& error) {
        EXPECT_STREQ(error.what(), "This file has more than 500 columns, which exceeds the safe limit.");
    }
}

TEST(Run, FailsAsAWholeWhenALaterStepFails) {
    const Table input = orders();
    const auto before = snapshot(input);
    try {
        // The first step succeeds and the second fails; the run reports only the error, and the
        // input stays as it was.
        run(input, steps({step("remove_empty_rows", "{}"), step("sort", R"({"column": "Missing"})")}));
        ADD_FAILURE() << "a run with a missing column succeeded";
    } catch (const MissingColumnError& error) {
        EXPECT_EQ(error.column(), "Missing");
    }
    EXPECT_EQ(snapshot(input), before);
}

TEST(Run, ACalculatedColumnBeyondTheColumnLimitFailsWithTheResultMessage) {
    std::vector<std::string> names;
    std::vector<ColumnPtr> columns;
    const ColumnPtr column = make_column({I(1), I(2)});
    // Exactly MAX_COLUMNS columns, so one more added column would cross the limit.
    for (std::size_t i = 0; i < MAX_COLUMNS; ++i) {
        names.push_back("c" + std::to_string(i));
        columns.push_back(column);
    }
    const Table full(names, columns);
    EXPECT_EQ(
        failure_of([&] { run(full, steps({step("calculate_column", R"({"name": "Total", "formula": "c0 * 2"})")})); }),
        "This result has more than 500 columns, which exceeds the safe limit.");
    // Replacing an existing column keeps the table at the limit.
    const RunResult replaced = run(full, steps({step("calculate_column", R"({"name": "c1", "formula": "c0 * 2"})")}));
    EXPECT_EQ(replaced.dataframe.column_count(), MAX_COLUMNS);
}

TEST(Run, ZeroRowsPassEveryRowStepButKeepLatest) {
    // Zero-row table: the row steps pass it through with before and after counts of 0, while
    // keep_latest fails because it finds no readable date.
    const Table empty = make_table({{"k", {}}, {"d", {}}});
    const RunResult result = run(empty, steps({step("remove_empty_rows", "{}"), step("remove_duplicates", "{}"),
                                               step("filter", R"({"column": "k", "condition": "not_empty"})"),
                                               step("sort", R"({"column": "k"})")}));
    EXPECT_EQ(result.before_rows, 0u);
    EXPECT_EQ(result.after_rows, 0u);
    EXPECT_EQ(failure_of([&] { run(empty, steps({step("keep_latest", R"({"key": "k", "date_column": "d"})")})); }),
              "Loomtide could not recognize dates in \"d\".");
}

TEST(Run, LogsOneApplyingLinePerStepWithTypeAndRowsOnly) {
    TempDir folder;
    // Logging goes into a temporary folder, and the log file is read after it is detached.
    configure_logging_in(folder.path());
    run(orders(), steps({step("remove_empty_rows", "{}"),
                         step("filter", R"({"column": "Country", "condition": "equals", "value": "Spain"})")}));
    const auto log_file = attached_log_file();
    detach_log_file();
    ASSERT_TRUE(log_file.has_value());
    const std::string log = read_file(*log_file);
    // The row count is the input to each step: 6 before remove_empty_rows and 5 before the filter.
    EXPECT_NE(log.find("Applying action=remove_empty_rows rows=6"), std::string::npos) << log;
    EXPECT_NE(log.find("Applying action=filter rows=5"), std::string::npos) << log;
    EXPECT_EQ(log.find("Spain"), std::string::npos) << "a cell value reached the log";
    EXPECT_EQ(log.find("Country"), std::string::npos) << "a column name reached the log";
}

}  // namespace
}  // namespace loomtide
