/*
 * Checks distinct_cells, which gives a count of distinct values and a per-row flag for cells that
 * occur more than once, against the exact grouping from group_cells. The cases range from empty
 * and tiny columns to generated ones with tens of thousands of rows, covering integers, reals,
 * texts, booleans, dates, negative zero and integers too large for a double.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/distinct_cells.h"
#include "core/row_hashing.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// What the exact grouping says: how many groups, and which rows share a group with another row.
void expect_like_grouping(const Column& column, const std::string& what) {
    // Counts the rows in each group. A row is shared exactly when its group holds more than one
    // row.
    const RowGroups groups = group_cells(column);
    std::vector<std::uint32_t> sizes(groups.group_count(), 0);
    for (const std::uint32_t group : groups.group_of_row) {
        ++sizes[group];
    }
    const DistinctCells cells = distinct_cells(column);
    EXPECT_EQ(cells.distinct, groups.group_count()) << what;
    ASSERT_EQ(cells.shared.size(), column.size()) << what;
    for (std::size_t row = 0; row < column.size(); ++row) {
        // shared only has to be nonzero for shared rows and zero otherwise, so any nonzero value
        // is accepted.
        ASSERT_EQ(cells.shared[row] != 0, sizes[groups.group_of_row[row]] > 1) << what << ", row " << row;
    }
}

// Cell text depends on row * 7919 % distinct, which spreads repeats across the column. Every 97th
// row, starting at row 5, is missing. stored_once passes the table through with_texts_stored_once
// so the same values are also tested in that storage.
ColumnPtr texts(std::size_t rows, std::size_t distinct, bool stored_once) {
    std::vector<Cell> cells;
    for (std::size_t row = 0; row < rows; ++row) {
        cells.push_back(row % 97 == 5 ? M() : T("customer" + std::to_string(row * 7919 % distinct) + "@example.org"));
    }
    Table table = make_table({{"Email", cells}});
    return (stored_once ? with_texts_stored_once(table) : table).column(0);
}

// value = row * 7919 % modulo * scale. For example, row 3 with modulo 15000 and scale 1 gives
// 8757. Rows where row % 50 == 7 are missing. scale 1'000'003 spreads the same groups far apart,
// and as_reals stores the same values as reals.
ColumnPtr numbers(std::size_t rows, std::int64_t modulo, std::int64_t scale, bool as_reals) {
    ColumnBuilder builder;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::int64_t value = static_cast<std::int64_t>(row * 7919) % modulo * scale;
        if (row % 50 == 7) {
            builder.append_missing();
        } else if (as_reals) {
            builder.append_real(static_cast<double>(value));
        } else {
            builder.append_integer(value);
        }
    }
    return builder.finish();
}

TEST(DistinctCells, AgreesWithTheExactGroupingOnEveryKindOfColumn) {
    // 2^53 + 1 is not exactly representable as a double, while 2^53 is. The case therefore pairs
    // I(2^53) with its real twin, and the two I(2^53 + 1) cells with each other.
    const std::int64_t beyond_doubles = (std::int64_t{1} << 53) + 1;
    const struct {
        const char* what;
        ColumnPtr column;
    } cases[] = {
        {"no rows", make_column({})},
        {"only missing cells", make_column({M(), M(), M()})},
        {"one missing cell", make_column({I(4), M(), I(4)})},
        {"whole numbers close together", numbers(20'000, 15'000, 1, false)},
        {"whole reals with missing cells", numbers(20'000, 15'000, 1, true)},
        {"whole numbers far apart", numbers(20'000, 15'000, 1'000'003, false)},
        {"fractions", make_column({R(0.5), R(1.5), R(0.5), I(1), R(1.0)})},
        {"numbers beside texts that look like them", make_column({I(1), T("1"), R(1.0), T("1"), M(), B(true)})},
        {"numbers no double holds", make_column({I(beyond_doubles), I(beyond_doubles - 1),
                                                 R(static_cast<double>(beyond_doubles - 1)), I(beyond_doubles)})},
        {"negative zero", make_column({R(-0.0), R(0.0), I(0)})},
        {"booleans and dates", make_column({B(true), B(false), B(true), D(2024, 3, 31), D(2024, 3, 31)})},
        {"repeated texts stored per row", texts(30'000, 2'000, false)},
        {"repeated texts stored once", texts(30'000, 2'000, true)},
        {"texts that hardly repeat", texts(90'000, 80'000, false)},
        {"texts beyond one table", texts(200'000, 150'000, false)},
    };
    // Every shape must agree with the exact grouping on both the distinct count and each row's
    // shared flag.
    for (const auto& c : cases) {
        expect_like_grouping(*c.column, c.what);
    }
}

}  // namespace
}  // namespace loomtide
