/*
 * Checks how ColumnBuilder settles a column's kind from the cells appended since the last finish,
 * reading the results back through column_texts, which shows gaps as "<missing>".
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/table.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// The kind is settled from the cells counted as they were appended, one builder making column
// after column: nothing of an earlier column may colour the next.
TEST(ColumnBuilder, SettlesEachColumnsKindFromItsOwnCells) {
    // One case: the cells to append, the kind expected, and each row's text as column_texts gives
    // it.
    struct Case {
        const char* what;
        std::vector<Cell> cells;
        ColumnKind kind;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"texts among numbers make a text column", {I(1), T("x"), R(2.5)}, ColumnKind::text, {"1", "x", "2.5"}},
        {"integers with a gap stay integers", {I(1), M(), I(3)}, ColumnKind::integer, {"1", "<missing>", "3"}},
        {"integers among reals are held as reals", {I(3), R(0.5), M()}, ColumnKind::real, {"3.0", "0.5", "<missing>"}},
        {"only gaps make a real column", {M(), M()}, ColumnKind::real, {"<missing>", "<missing>"}},
        {"booleans alone stay booleans", {B(true), B(false)}, ColumnKind::boolean, {"True", "False"}},
        {"booleans with a gap become text", {B(true), M()}, ColumnKind::text, {"True", "<missing>"}},
        {"date-times with a gap stay date-times",
         {M(), D(2024, 3, 31)},
         ColumnKind::datetime,
         {"<missing>", "2024-03-31 00:00:00"}},
        {"an empty text is a text", {I(1), T("")}, ColumnKind::text, {"1", ""}},
        {"no cells take the kind asked for", {}, ColumnKind::boolean, {}},
    };
    // A single builder serves every case on purpose. Each case only passes if finish fully resets
    // the cells and the kind evidence of the column before.
    ColumnBuilder builder;
    for (const auto& c : cases) {
        for (const auto& cell : c.cells) {
            builder.append(cell);
        }
        // The boolean passed to finish matters only when no cell was appended, as in the last
        // case. Every other case ignores it.
        const Table table({"A"}, {builder.finish(ColumnKind::boolean)});
        EXPECT_EQ(table.column(0)->kind(), c.kind) << c.what;
        EXPECT_EQ(column_texts(table, "A"), c.texts) << c.what;
    }
}

// The real NaN counts as a gap, so the column stays integer, holding 2 followed by a missing cell.
TEST(ColumnBuilder, NotANumberIsAMissingCell) {
    ColumnBuilder builder;
    builder.append_integer(2);
    builder.append_real(std::numeric_limits<double>::quiet_NaN());
    const Table table({"A"}, {builder.finish()});
    EXPECT_EQ(table.column(0)->kind(), ColumnKind::integer);
    EXPECT_EQ(column_texts(table, "A"), (std::vector<std::string>{"2", "<missing>"}));
}

}  // namespace
}  // namespace loomtide
