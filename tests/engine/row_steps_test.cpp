/*
 * Tests the row-level steps (filter, sort, remove duplicates, remove empty rows and keep latest)
 * by calling their apply functions, or keep_latest, directly on small built tables. Results are
 * compared through column texts, statistics lines and thrown errors. One test checks that a table
 * whose texts are held in a compact pool gives cell-for-cell the same results as the same table
 * with texts stored per row. Errors are read through failure_of, which returns a WorkflowError
 * message, or by catching MissingColumnError to inspect its column and available names.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/pooled_texts.h"
#include "engine/actions/filter_rows.h"
#include "engine/actions/keep_latest.h"
#include "engine/actions/remove_duplicates.h"
#include "engine/actions/remove_empty_rows.h"
#include "engine/actions/sort_rows.h"
#include "engine/keep_latest.h"
#include "support/failure.h"
#include "support/settings.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
using Texts = std::vector<std::string>;

// The message of the WorkflowError that a body raises, or "(no error)".
constexpr auto failure_of = &loomtide::testing::failure_message<WorkflowError>;

// Every cell of every column, for comparing two tables.
std::vector<Texts> all_cells(const Table& table) {
    // One entry per column index, filled by kinded_cells, so two tables compare equal only if
    // their columns match in order.
    std::vector<Texts> cells;
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        cells.push_back(kinded_cells(table, c));
    }
    return cells;
}

TEST(RowSteps, GiveTheSameResultWhetherTextsAreStoredOnceOrPerRow) {
    // Repeated texts (blank ones, case and blank variants, quotes and commas) beside a number and
    // missing cells; the second column tells the rows apart.
    const std::vector<Cell> values = {T("France"), T(" france "), T("FRANCE"), T("Spain"), T("   "), M(),
                                      T(""),       T("b,\"c\""),  T("Straße"), I(7),       T("Aa"),  T("aA")};
    std::vector<Cell> words;
    std::vector<Cell> ids;
    // The step of 7 through 12 values visits all 12, since 7 and 12 share no factor. Over 60 rows
    // each value appears 5 times; row 5, for example, takes index 35 % 12 = 11, "aA".
    for (int row = 0; row < 60; ++row) {
        words.push_back(values[static_cast<std::size_t>(row * 7 % static_cast<int>(values.size()))]);
        // Ids are the row number except in rows 4, 13, 22, 31, 40, 49 and 58, which get 0 like row
        // 0, so the Id column also holds repeats.
        ids.push_back(I(row % 9 == 4 ? 0 : row));
    }
    const Table per_row = make_table({{"Word", words}, {"Id", ids}});
    // The assertion below makes sure the pooled form was really produced; otherwise the comparison
    // would pit two per-row tables against each other.
    const Table stored_once = with_texts_stored_once(per_row);
    ASSERT_TRUE(has_compact_pool(*stored_once.column(0)));

    // Word holds I(7) at value index 9. The byte mask keeps every row whose cell is not an
    // integer, so the text sorts see texts and missing cells only.
    const auto only_texts = [](Table table) {  // the sort by text needs a column of texts alone
        std::vector<std::uint8_t> keep(table.row_count());
        for (std::size_t row = 0; row < keep.size(); ++row) {
            keep[row] = table.cell(row, 0).kind() != CellKind::integer ? 1 : 0;
        }
        return table.filter_rows(keep);
    };
    using Step = std::function<Table(const Table&)>;
    // The returned step captures condition and value by copy, so it can run after filter has
    // returned.
    const auto filter = [](const char* condition, const char* value) -> Step {
        return [=](const Table& table) {
            return actions::filter_rows::apply(
                       table, SettingValue{{"column", "Word"}, {"condition", condition}, {"value", value}})
                .table;
        };
    };
    // texts_only decides whether the integer rows are removed before sorting. "sort mixed kinds"
    // passes false so a column of several kinds is covered too.
    const auto sort = [&](bool ascending, bool texts_only) -> Step {
        return [=](const Table& table) {
            return actions::sort_rows::apply(texts_only ? only_texts(table) : table,
                                             SettingValue{{"column", "Word"}, {"ascending", ascending}})
                .table;
        };
    };
    // The filter values differ in case from the stored texts ("france", "FRANCE", "STRASSE"), so
    // case handling is exercised in both storage forms.
    const std::vector<std::pair<std::string, Step>> steps = {
        {"remove empty rows",
         [](const Table& t) { return actions::remove_empty_rows::apply(t, SettingValue::object()).table; }},
        {"remove duplicates",
         [](const Table& t) {
             return actions::remove_duplicates::apply(t, SettingValue{{"columns", Texts{"Word"}}}).table;
         }},
        {"equals", filter("equals", "france")},
        {"not equals", filter("not_equals", "FRANCE")},
        {"contains", filter("contains", "STRASSE")},
        {"does not contain", filter("does_not_contain", "a")},
        {"sort ascending", sort(true, true)},
        {"sort descending", sort(false, true)},
        {"sort mixed kinds", sort(true, false)},
    };
    // Each step runs on both tables and every cell of the two results must match; the label names
    // the step in a failure.
    for (const auto& [what, step] : steps) {
        EXPECT_EQ(all_cells(step(stored_once)), all_cells(step(per_row))) << what;
    }
}

TEST(RemoveDuplicates, KeepsTheFirstRowOfEachGroupOverTheListedColumns) {
    const Table table = make_table({{"id", {T("a"), T("b"), T("c"), T("d")}},
                                    {"Email", {T("x@y"), T("x@y"), T("X@y"), T("x@y")}},
                                    {"n", {I(1), R(1.0), I(2), I(3)}}});
    // Rows a, b and d share "x@y", and c's "X@y" differs by case, so a and c remain and 2 rows go.
    const auto by_email = actions::remove_duplicates::apply(table, json(R"({"columns": ["Email"]})"));
    EXPECT_EQ(column_texts(by_email.table, "id"), (Texts{"a", "c"}));
    EXPECT_EQ(by_email.statistics, "2 duplicate rows removed");
    // Over all columns: 1 equals 1.0, but case counts in text.
    const auto whole = actions::remove_duplicates::apply(
        make_table({{"a", {T("x"), T("X"), T("x")}}, {"b", {I(1), I(1), R(1.0)}}}), json("{}"));
    // Row 2 (x, 1.0) matches row 0 (x, 1), while row 1 differs by the case of "X", so one row
    // goes.
    EXPECT_EQ(column_texts(whole.table, "a"), (Texts{"x", "X"}));
    EXPECT_EQ(whole.statistics, "1 duplicate rows removed");
}

TEST(RemoveDuplicates, RefusesBadColumnSettings) {
    const Table table = make_table({{"a", {I(1)}}, {"b", {I(1)}}});
    // A single string where a list is expected is refused with a WorkflowError message.
    EXPECT_EQ(failure_of([&] { actions::remove_duplicates::apply(table, json(R"({"columns": "a"})")); }),
              "Remove duplicates has invalid column settings.");
    try {
        // With both "c" and "d" unknown, only the first one, "c", is reported, along with the
        // table's names in order.
        actions::remove_duplicates::apply(table, json(R"({"columns": ["a", "c", "d"]})"));
        ADD_FAILURE() << "a missing column was accepted";
    } catch (const MissingColumnError& error) {
        EXPECT_EQ(error.column(), "c");
        EXPECT_EQ(error.available(), (Texts{"a", "b"}));
    }
}

TEST(RemoveEmptyRows, BlankTextBecomesMissingAndEmptyRowsGo) {
    // Rows 1, 2 and 3 hold only blanks (tab, empty text, a no-break space) or gaps and go. Row 0
    // keeps "Bob", and its "   " note becomes missing. Row 4 stays because of the number 0.
    const Table table = make_table(
        {{"name", {T("Bob"), T(" \t"), M(), T("\u00a0"), M()}}, {"note", {T("   "), M(), T(""), M(), I(0)}}});
    const auto outcome = actions::remove_empty_rows::apply(table, json("{}"));
    EXPECT_EQ(column_texts(outcome.table, "name"), (Texts{"Bob", "<missing>"}));
    // The number 0 is a value; with its blank neighbours gone the column settles as an integer
    // column with a gap.
    EXPECT_EQ(column_texts(outcome.table, "note"), (Texts{"<missing>", "0"}));
    // Checked by index: "note" is column 1.
    EXPECT_EQ(outcome.table.column(1)->kind(), ColumnKind::integer);
    EXPECT_EQ(outcome.statistics, "3 empty rows removed");
}

TEST(RemoveEmptyRows, SharesColumnsWithoutBlankText) {
    const Table table = make_table({{"a", {I(1), I(2)}}, {"b", {T("x"), T("y")}}});
    const auto outcome = actions::remove_empty_rows::apply(table, json("{}"));
    // Without blank text the step hands back the same column objects, checked by pointer identity.
    EXPECT_EQ(outcome.table.column(0).get(), table.column(0).get());
    EXPECT_EQ(outcome.table.column(1).get(), table.column(1).get());
    EXPECT_EQ(outcome.statistics, "0 empty rows removed");
}

// Ties keep their input order and missing cells go last in both directions. For example,
// descending 2,1,-,2 gives a, d (both 2, in input order), then b, then c. For texts, B sorts
// before a, which sorts before b: capitals come first.
TEST(Sort, OrdersStablyWithMissingCellsLastInBothDirections) {
    struct Case {
        std::vector<Cell> cells;
        bool ascending;
        Texts expected;
    } cases[] = {
        {{I(2), I(1), M(), I(2)}, false, {"a", "d", "b", "c"}},
        {{R(2), R(1), M(), R(2)}, true, {"b", "a", "d", "c"}},
        {{T("b"), T("B"), M(), T("a")}, true, {"b", "d", "a", "c"}},
        {{T("b"), T("B"), M(), T("a")}, false, {"a", "d", "b", "c"}},
        {{D(2024, 1, 2), M(), D(2023, 5, 1), D(2024, 1, 2)}, false, {"a", "d", "c", "b"}},
        {{B(true), B(false), B(true), B(false)}, true, {"b", "d", "a", "c"}},
        // A mixed column: numbers, then booleans, then date-times, then texts.
        {{T("x"), D(2024, 1, 1), I(5), B(false)}, true, {"c", "d", "b", "a"}},
        {{T("x"), D(2024, 1, 1), R(0.5), M()}, false, {"a", "b", "c", "d"}},
    };
    // The id column follows the rows so the expected order can be read as letters.
    for (const auto& c : cases) {
        const Table table = make_table({{"id", {T("a"), T("b"), T("c"), T("d")}}, {"v", c.cells}});
        SettingValue params = {{"column", "v"}, {"ascending", c.ascending}};
        const auto outcome = actions::sort_rows::apply(table, params);
        EXPECT_EQ(column_texts(outcome.table, "id"), c.expected);
        EXPECT_EQ(outcome.statistics, c.ascending ? "Sorted by v ascending" : "Sorted by v descending");
    }
}

TEST(Sort, AscendingIsTheDefaultAndTheColumnMustExist) {
    const Table table = make_table({{"v", {I(2), I(1)}}});
    // Without "ascending" the cells 2, 1 come back as 1, 2.
    EXPECT_EQ(column_texts(actions::sort_rows::apply(table, json(R"({"column": "v"})")).table, "v"), (Texts{"1", "2"}));
    EXPECT_THROW(actions::sort_rows::apply(table, json(R"({"column": "w"})")), MissingColumnError);
}

// The example records: key and date, with "id" to follow the rows.
Table records() {
    // Key A has r0 (2024-01-05) and r1 (2024-03-01). Key B has r2 with an unreadable date and r3
    // (2023-12-31). Key C has only r4, whose date is missing.
    return make_table({{"id", {T("r0"), T("r1"), T("r2"), T("r3"), T("r4")}},
                       {"key", {T("A"), T("A"), T("B"), T("B"), T("C")}},
                       {"date", {T("2024-01-05"), T("2024-03-01"), T("unreadable"), T("2023-12-31"), M()}}});
}

TEST(KeepLatest, KeepsOneRowPerKeyInDateOrderBothWays) {
    const auto newest = actions::keep_latest::apply(records(), json(R"({"key": "key", "date_column": "date"})"));
    // Newest: A keeps r1, B keeps r3 over the unreadable r2, and C keeps r4 despite its gap. The
    // rows come newest first with the missing date last.
    EXPECT_EQ(column_texts(newest.table, "id"), (Texts{"r1", "r3", "r4"}));
    EXPECT_EQ(newest.statistics, "2 older duplicate records removed");
    const auto oldest =
        actions::keep_latest::apply(records(), json(R"({"key": "key", "date_column": "date", "most_recent": false})"));
    // Oldest: A keeps r0, B r3 and C r4. Ordered by date ascending this gives r3 (2023), r0, then
    // r4 with its missing date last.
    EXPECT_EQ(column_texts(oldest.table, "id"), (Texts{"r3", "r0", "r4"}));
    EXPECT_EQ(oldest.statistics, "2 older duplicate records removed");
    // Same names in the same order, so no working column is left behind.
    EXPECT_EQ(oldest.table.names(), records().names());
}

TEST(KeepLatest, MissingKeysShareOneValueAndEqualDatesKeepTheFirstRow) {
    // r0 and r2 share the missing key, and the later r2 (03-03) wins. r1 and r3 share key k and
    // the same date, and the first row, r1, is kept. The output runs newest first.
    const Table table = make_table({{"id", {T("r0"), T("r1"), T("r2"), T("r3")}},
                                    {"key", {M(), T("k"), M(), T("k")}},
                                    {"date", {D(2024, 1, 1), D(2024, 2, 2), D(2024, 3, 3), D(2024, 2, 2)}}});
    EXPECT_EQ(column_texts(keep_latest(table, "key", "date", true).table, "id"), (Texts{"r2", "r1"}));
}

TEST(KeepLatest, KeepsAnInputColumnWhateverItsName) {
    const Table table = make_table(
        {{"key", {T("A"), T("A")}}, {"date", {D(2024, 1, 1), D(2024, 2, 1)}}, {"__loomtide_date", {I(1), I(2)}}});
    const Table result = keep_latest(table, "key", "date", true).table;
    EXPECT_EQ(result.names(), table.names());
    EXPECT_EQ(column_texts(result, "__loomtide_date"), (Texts{"2"}));
}

TEST(KeepLatest, FailsWithoutReadableDatesOrWithoutItsColumns) {
    const Table words = make_table({{"key", {T("A")}}, {"when", {T("soon")}}});
    const Table no_rows = make_table({{"key", {}}, {"when", {}}});
    // An unreadable "soon" and a table of zero rows both end in the same message: no readable date
    // in the column.
    for (const Table& table : {words, no_rows}) {
        EXPECT_EQ(failure_of([&] { keep_latest(table, "key", "when", true); }),
                  "Loomtide could not recognize dates in \"when\".");
    }
    try {
        keep_latest(words, "nokey", "nodate", true);
        ADD_FAILURE() << "a missing key column was accepted";
    } catch (const MissingColumnError& error) {
        EXPECT_EQ(error.column(), "nokey");  // the key is tested before the date column
    }
}

}  // namespace
}  // namespace loomtide
