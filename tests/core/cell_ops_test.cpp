/*
 * Checks the single-cell operations and how columns settle their kind. text_form gives the exact
 * text for each cell kind, and is_blank says which cells count as empty. numeric_reading and
 * date_reading convert a column into a new real, integer or datetime column, with unreadable cells
 * left missing. cells_equal, cell_hash, compare_cells and cell_order_before set equality and sort
 * order. make_column, ColumnBuilder and gather_rows decide a column's kind from the cells it
 * actually holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/cell_ops.h"
#include "core/date_reading.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// One row of the table-driven test: a cell and the exact text text_form must produce for it.
struct TextFormCase {
    Cell cell;
    std::string expected;
};

// Reals always show a point or an exponent, so 3.0 keeps its ".0". Exponents have at least two
// digits, as in 1e-05. The switch to an exponent comes at 1e16, while 9999999999999998.0 still
// prints in full. Date-times show seconds, with microseconds only when they are nonzero, and a
// missing cell prints as an empty string.
TEST(TextForm, WritesEveryKindAsPreviewsShowIt) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TextFormCase> cases = {
        {I(42), "42"},
        {I(-7), "-7"},
        {R(3.0), "3.0"},
        {R(2.5), "2.5"},
        {R(0.1), "0.1"},
        {R(0.0001), "0.0001"},
        {R(1e-05), "1e-05"},
        {R(1e16), "1e+16"},
        {R(1.5e16), "1.5e+16"},
        {R(9999999999999998.0), "9999999999999998.0"},
        {R(123456.789), "123456.789"},
        {R(-0.5), "-0.5"},
        {R(0.0), "0.0"},
        {R(1e100), "1e+100"},
        {R(1.25e-7), "1.25e-07"},
        {R(inf), "inf"},
        {R(-inf), "-inf"},
        {B(true), "True"},
        {B(false), "False"},
        {T(" x "), " x "},
        {D(2024, 3, 31), "2024-03-31 00:00:00"},
        {D(2024, 3, 31, 17, 5, 9, 250000), "2024-03-31 17:05:09.250000"},
        {D(1899, 12, 31, 23, 59, 59), "1899-12-31 23:59:59"},
        {M(), ""},
    };
    for (const auto& c : cases) {
        // Cells cannot be streamed into the failure message, so the expected text is printed to
        // identify the failing case.
        EXPECT_EQ(text_form(c.cell), c.expected) << "for expected text " << c.expected;
    }
}

TEST(BlankTest, MissingAndWhitespaceTextAreBlankNumbersNever) {
    EXPECT_TRUE(is_blank(M()));
    EXPECT_TRUE(is_blank(T("")));
    EXPECT_TRUE(is_blank(T(" \t\r\n\f\v")));
    EXPECT_TRUE(is_blank(T("\xC2\xA0\xE2\x80\x83\xE3\x80\x80")));  // no-break, em and ideographic spaces
    EXPECT_FALSE(is_blank(T(" x ")));
    EXPECT_FALSE(is_blank(I(0)));
    EXPECT_FALSE(is_blank(B(false)));
    // An empty text is blank but is still a text cell, not a missing one. Only its preview matches
    // that of a missing cell.
    EXPECT_FALSE(T("").is_missing());
    EXPECT_EQ(preview_text(T("")), preview_text(M()));
}

TEST(NumericReading, ReadsDecimalTextAndLeavesEverythingElseMissing) {
    // Traced: " 12 " is trimmed to 12.0, "1e3" becomes 1000.0, and ".5" and "-2." are accepted.
    // "1,234" (grouping comma), "abc", "" and "5%" all become missing. The result is real because
    // 0.5 is not whole.
    auto column = make_column({T(" 12 "), T("1e3"), T("1,234"), T("abc"), T(""), T("5%"), T(".5"), T("-2.")});
    auto reading = numeric_reading(*column);
    EXPECT_EQ(reading->kind(), ColumnKind::real);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < reading->size(); ++i) {
        texts.push_back(reading->is_missing(i) ? "-" : text_form(reading->cell(i)));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"12.0", "1000.0", "-", "-", "-", "-", "0.5", "-2.0"}));
}

// The result is integer only when every readable cell is whole and no readable text has a point:
// "3." forces real. Booleans, unreadable texts and gaps all become missing, and a column with
// nothing readable is real.
TEST(NumericReading, IsIntegralWhenEveryReadableCellIsWhole) {
    struct Case {
        const char* what;
        std::vector<Cell> cells;
        ColumnKind kind;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"integers", {I(1), I(2)}, ColumnKind::integer, {"1", "2"}},
        {"whole-number text", {I(1), T(" 2 "), T("+3")}, ColumnKind::integer, {"1", "2", "3"}},
        {"unreadable text becomes a gap", {I(1), T("2"), T("x")}, ColumnKind::integer, {"1", "2", "-"}},
        {"an integer column with gaps", {I(4), M(), I(-5)}, ColumnKind::integer, {"4", "-", "-5"}},
        {"a gap among texts and a boolean", {T("7"), B(true), M()}, ColumnKind::integer, {"7", "-", "-"}},
        {"one real makes it real", {I(1), T("2.5"), T("x")}, ColumnKind::real, {"1.0", "2.5", "-"}},
        {"a point makes it real", {T("3."), M()}, ColumnKind::real, {"3.0", "-"}},
        {"nothing readable is real", {T("x"), M()}, ColumnKind::real, {"-", "-"}},
        {"a real column stays real", {R(3.0), M()}, ColumnKind::real, {"3.0", "-"}},
    };
    for (const auto& c : cases) {
        auto reading = numeric_reading(*make_column(c.cells));
        EXPECT_EQ(reading->kind(), c.kind) << c.what;
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < reading->size(); ++i) {
            texts.push_back(reading->is_missing(i) ? "-" : text_form(reading->cell(i)));
        }
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

// The ISO date, date with minutes, and date-time with "T" forms are read. "2024-02-30" is not a
// real day, and the integer 45000 is not taken as a day count, so both are missing. An existing
// date-time passes through unchanged, and "2024/3/5" is read with slashes and single digits.
TEST(DateReading, ReadsIsoNotationsAndNeverFails) {
    auto column = make_column({T("2024-03-31"), T("2024-03-31 17:05"), T("2024-03-31T17:05:09"), T("soon"),
                               T("2024-02-30"), I(45000), M(), D(2020, 1, 2), T("2024/3/5")});
    auto reading = date_reading(*column).dates;
    EXPECT_EQ(reading->kind(), ColumnKind::datetime);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < reading->size(); ++i) {
        texts.push_back(reading->is_missing(i) ? "-" : text_form(reading->cell(i)));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"2024-03-31 00:00:00", "2024-03-31 17:05:00", "2024-03-31 17:05:09", "-",
                                               "-", "-", "-", "2020-01-02 00:00:00", "2024-03-05 00:00:00"}));
}

// Equality follows numeric value across integers and reals, and the hashes agree so equal cells
// land in the same bucket. Texts must match exactly, including case and spaces. A number never
// equals a text, and a boolean never equals an integer.
TEST(CellEquality, FollowsValueNotRepresentation) {
    EXPECT_TRUE(cells_equal(I(1), R(1.0)));
    EXPECT_EQ(cell_hash(I(1)), cell_hash(R(1.0)));
    EXPECT_EQ(cell_hash(I(0)), cell_hash(R(-0.0)));
    EXPECT_TRUE(cells_equal(M(), M()));
    EXPECT_FALSE(cells_equal(T("a"), T("A")));
    EXPECT_FALSE(cells_equal(T("x"), T("x ")));
    EXPECT_FALSE(cells_equal(I(7), T("7")));
    EXPECT_FALSE(cells_equal(B(true), I(1)));
    // 9007199254740993 is 2^53 + 1, which becomes 9007199254740992.0 when converted to double. The
    // comparison must therefore not go through double, or these two would compare equal.
    EXPECT_FALSE(cells_equal(I(9007199254740993), R(9007199254740992.0)));
    EXPECT_TRUE(cells_equal(D(2024, 1, 1), D(2024, 1, 1)));
}

// stable_sort keeps equal cells in input order. Missing cells go last in both directions, and
// texts order by code point, so 'A' (65) comes before 'a' (97) when ascending.
TEST(CellOrder, PutsMissingLastBothWaysAndTextsByCodePoint) {
    std::vector<Cell> cells = {T("b"), T("B"), T("a"), M(), T("A")};
    auto sorted = [&](bool ascending) {
        auto copy = cells;
        std::stable_sort(copy.begin(), copy.end(),
                         [&](const Cell& x, const Cell& y) { return cell_order_before(x, y, ascending); });
        std::string out;
        for (const auto& c : copy) {
            out += c.is_missing() ? "_" : text_form(c);
        }
        return out;
    };
    EXPECT_EQ(sorted(true), "ABab_");
    EXPECT_EQ(sorted(false), "baBA_");
    EXPECT_LT(compare_cells(I(2), R(2.5)), 0);
    EXPECT_LT(compare_cells(B(false), B(true)), 0);
    // In a mixed column every number sorts before every text, whatever the values: 100 still comes
    // before "1".
    EXPECT_LT(compare_cells(I(100), T("1")), 0) << "numbers come before texts in a mixed column";
    EXPECT_LT(compare_cells(T("ab"), T("abc")), 0);
}

TEST(ColumnKinds, SettleFromTheirCells) {
    EXPECT_EQ(make_column({I(1), I(2)})->kind(), ColumnKind::integer);
    auto with_gap = make_column({I(3), M()});
    EXPECT_EQ(with_gap->kind(), ColumnKind::integer) << "whole numbers stay whole across a gap";
    EXPECT_EQ(text_form(with_gap->cell(0)), "3");
    EXPECT_TRUE(with_gap->is_missing(1));
    auto with_real = make_column({I(3), M(), R(2.5)});
    EXPECT_EQ(with_real->kind(), ColumnKind::real);
    EXPECT_EQ(text_form(with_real->cell(0)), "3.0") << "integers in a real column are held as reals";
    // A column with no present cell settles as real.
    EXPECT_EQ(make_column({M(), M()})->kind(), ColumnKind::real) << "a column of only missing cells is real";
    EXPECT_EQ(make_column({B(true), B(false)})->kind(), ColumnKind::boolean);
    // Unlike integers and date-times, booleans cannot keep their kind across a gap, so the column
    // becomes text.
    EXPECT_EQ(make_column({B(true), M()})->kind(), ColumnKind::text);
    EXPECT_EQ(make_column({D(2024, 1, 1), M()})->kind(), ColumnKind::datetime);
    auto mixed = make_column({I(7), T("ABC")});
    EXPECT_EQ(mixed->kind(), ColumnKind::text);
    EXPECT_EQ(mixed->cell_kind(0), CellKind::integer) << "a number in a text column stays a number";
}

// One builder is reused here. Each finish starts the next column from nothing, and an empty
// builder takes the kind passed to finish.
TEST(ColumnKinds, OneBuilderSettlesEachColumnFromItsOwnCells) {
    ColumnBuilder builder;
    builder.append_integer(1);
    builder.append_text("x");
    EXPECT_EQ(builder.finish()->kind(), ColumnKind::text);
    builder.append_boolean(true);
    EXPECT_EQ(builder.finish()->kind(), ColumnKind::boolean) << "nothing of the column before counts";
    EXPECT_EQ(builder.finish(ColumnKind::datetime)->kind(), ColumnKind::datetime) << "no cells: the kind asked for";
    builder.append_integer(2);
    // A NaN appended as a real counts as missing, so it neither makes the column real nor adds a
    // value.
    builder.append_real(std::numeric_limits<double>::quiet_NaN());
    const ColumnPtr with_nan = builder.finish();
    EXPECT_EQ(with_nan->kind(), ColumnKind::integer);
    EXPECT_TRUE(with_nan->is_missing(1)) << "not a number is a missing cell";
}

// Keeping only row 1 leaves a whole 2, yet the gathered column keeps the real kind of its source
// and shows "2.0".
TEST(ColumnKinds, RemovingRowsNeverNarrowsAKind) {
    Table table = make_table({{"A", {R(1.5), I(2), M()}}});
    const RowIndices keep = {1};
    Table narrowed = table.gather_rows(keep);
    EXPECT_EQ(narrowed.column(0)->kind(), ColumnKind::real);
    EXPECT_EQ(text_form(narrowed.cell(0, 0)), "2.0");
    EXPECT_EQ(table.row_count(), 3u) << "the source table is unchanged";
}

}  // namespace
}  // namespace loomtide
