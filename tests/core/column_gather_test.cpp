/*
 * Checks gather_or_missing, which builds a column from a list of source row numbers where -1
 * stands for a missing cell, and then settles the new column's kind from the cells it gathered.
 */
#include <gtest/gtest.h>

#include "core/table.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// Traced for the first case: source [1, 2] with rows {1, -1, 0} gives 2, missing, 1, and the
// column stays integer. Booleans with a gap become text, as they would when built directly.
TEST(ColumnGather, MinusOneGivesMissingAndTheKindSettlesAgain) {
    struct Case {
        const char* what;
        std::vector<Cell> source;
        std::vector<std::int64_t> rows;
        ColumnKind kind;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"integers with a gap stay integers", {I(1), I(2)}, {1, -1, 0}, ColumnKind::integer, {"2", "<missing>", "1"}},
        {"only gaps make a real column", {I(1), I(2)}, {-1, -1}, ColumnKind::real, {"<missing>", "<missing>"}},
        {"integers without a gap stay integers", {I(1), I(2)}, {1, 1}, ColumnKind::integer, {"2", "2"}},
        {"booleans with a gap become text", {B(true)}, {0, -1}, ColumnKind::text, {"True", "<missing>"}},
        {"texts stay texts", {T("x"), T("y")}, {-1, 1}, ColumnKind::text, {"<missing>", "y"}},
        {"date-times with a gap stay date-times",
         {D(2024, 3, 31)},
         {-1, 0},
         ColumnKind::datetime,
         {"<missing>", "2024-03-31 00:00:00"}},
    };
    for (const auto& c : cases) {
        Table source = make_table({{"A", c.source}});
        // The gathered column is wrapped in a one-column Table so column_texts can read its rows.
        Table out({"A"}, {source.column(0)->gather_or_missing(c.rows)});
        EXPECT_EQ(out.column(0)->kind(), c.kind) << c.what;
        EXPECT_EQ(column_texts(out, "A"), c.texts) << c.what;
    }
}

}  // namespace
}  // namespace loomtide
