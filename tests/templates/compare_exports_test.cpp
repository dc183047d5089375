/*
 * Tests compare_exports, which matches the rows of an older and a newer table by an identifier
 * column. It returns a change table with counts of added, removed and changed rows;
 * recommend_identifier and choose_identifier pick that column. The table starts with Change and
 * the identifier, then Old and New columns for shared columns only, created as rows first need
 * them; groups come Added, Removed, Changed. Values are compared by text form, identifiers by cell
 * equality. Refusals arrive as MissingColumnError or as messages read through what_of.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "support/table_builder.h"
#include "templates/compare_exports.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// Catches any std::exception, so refusals of several error types can be compared by message alone.
std::string what_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "<no error>";
}

// With no differences the result lacks even the Change and identifier columns.
TEST(CompareExports, IdenticalExportsGiveAnEmptyTableWithoutColumns) {
    Table table = make_table({{"ID", {I(1), I(2)}}, {"Name", {T("Ann"), M()}}});
    CompareResult result = compare_exports(table, table, "ID");
    EXPECT_EQ(result.dataframe.column_count(), 0u);
    EXPECT_EQ(result.dataframe.row_count(), 0u);
    EXPECT_EQ(result.added + result.removed + result.changed, 0);
}

// older: 1 Ann 10 | 2 Bob 20 | 3 Cy 30; newer: 4 Dee 40 | 3 Cy 31 | 2 Bob 20 | 5 Eve 50 (plus a
// column only the newer export has).
Table older_export() {
    return make_table(
        {{"ID", {I(1), I(2), I(3)}}, {"Name", {T("Ann"), T("Bob"), T("Cy")}}, {"Amount", {I(10), I(20), I(30)}}});
}
Table newer_export() {
    return make_table({{"Amount", {I(40), I(31), I(20), I(50)}},
                       {"ID", {I(4), I(3), I(2), I(5)}},
                       {"Name", {T("Dee"), T("Cy"), T("Bob"), T("Eve")}},
                       {"Only new", {T("a"), T("b"), T("c"), T("d")}}});
}

TEST(CompareExports, GroupsComeInFixedOrderAndColumnsInOrderOfFirstUse) {
    CompareResult result = compare_exports(older_export(), newer_export(), "ID");
    // IDs 4 and 5 are added, 1 removed, and 3 changed from 30 to 31; 2 is equal in both and left
    // out.
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.removed, 1);
    EXPECT_EQ(result.changed, 1);
    const Table& out = result.dataframe;
    // Only columns both exports have are compared, so Only new never appears; New Name precedes
    // New Amount here although the newer export lists Amount first.
    EXPECT_EQ(out.names(),
              (std::vector<std::string>{"Change", "ID", "New Name", "New Amount", "Old Name", "Old Amount"}));
    EXPECT_EQ(column_texts(out, "Change"), (std::vector<std::string>{"Added", "Added", "Removed", "Changed"}));
    // Added rows keep the newer export's row order, 4 before 5.
    EXPECT_EQ(column_texts(out, "ID"), (std::vector<std::string>{"4", "5", "1", "3"}));
    EXPECT_EQ(column_texts(out, "New Amount"), (std::vector<std::string>{"40", "50", "<missing>", "31"}));
    EXPECT_EQ(column_texts(out, "Old Amount"), (std::vector<std::string>{"<missing>", "<missing>", "10", "30"}));
    // The changed row fills only the column that differs.
    EXPECT_EQ(column_texts(out, "Old Name"), (std::vector<std::string>{"<missing>", "<missing>", "Ann", "<missing>"}));
}

TEST(CompareExports, IncludeChoosesRowsButNeverTheCounts) {
    struct Case {
        std::vector<std::string> include;
        std::vector<std::string> names;
        std::vector<std::string> changes;
    };
    // An explicitly empty include gives an empty table without columns, unlike the default used
    // above, which shows every group; columns come from the included rows only, so with changed
    // alone Old Amount precedes New Amount.
    const std::vector<Case> cases = {
        {{}, {}, {}},
        {{"changed"}, {"Change", "ID", "Old Amount", "New Amount"}, {"Changed"}},
        {{"removed"}, {"Change", "ID", "Old Name", "Old Amount"}, {"Removed"}},
        {{"changed", "added"}, {"Change", "ID", "New Name", "New Amount", "Old Amount"}, {"Added", "Added", "Changed"}},
    };
    // Whatever the order inside include, rows keep the fixed Added, Removed, Changed order.
    for (const auto& c : cases) {
        CompareResult result = compare_exports(older_export(), newer_export(), "ID", c.include);
        EXPECT_EQ(result.dataframe.names(), c.names) << c.include.size();
        EXPECT_EQ(result.dataframe.row_count(), c.changes.size());
        if (!c.changes.empty()) {
            EXPECT_EQ(column_texts(result.dataframe, "Change"), c.changes);
        }
        // The counts always cover every group, whatever include selects.
        EXPECT_EQ(result.added, 2);
        EXPECT_EQ(result.removed, 1);
        EXPECT_EQ(result.changed, 1);
    }
}

TEST(CompareExports, ChangedColumnsAppearAsTheyFirstTurnUp) {
    Table older = make_table({{"K", {I(1), I(2)}}, {"A", {T("a"), T("a")}}, {"B", {T("b"), T("b")}}});
    Table newer = make_table({{"K", {I(1), I(2)}}, {"A", {T("a"), T("x")}}, {"B", {T("y"), T("y")}}});
    // Row 1 differs only in B and row 2 in both A and B, so B's pair is created first; in each
    // pair Old precedes New.
    const Table out = compare_exports(older, newer, "K").dataframe;
    EXPECT_EQ(out.names(), (std::vector<std::string>{"Change", "K", "Old B", "New B", "Old A", "New A"}));
    // Row 1 has no change in A, so its Old A is missing.
    EXPECT_EQ(column_texts(out, "Old A"), (std::vector<std::string>{"<missing>", "a"}));
}

TEST(CompareExports, ChangesAreFoundByTextForm) {
    struct Case {
        const char* what;
        Cell before;
        Cell after;
        bool changed;
    };
    // Missing and the text <empty> match by text form while missing and an empty text do not; 7
    // and 7.0 differ as texts although they match as identifiers.
    const std::vector<Case> cases = {
        {"missing against the text <empty>", M(), T("<empty>"), false},
        {"missing against missing", M(), M(), false},
        {"integer 7 against real 7.0", I(7), R(7.0), true},
        {"integer 7 against text 7", I(7), T("7"), false},
        {"text with a trailing blank", T("x"), T("x "), true},
        {"case counts", T("a"), T("A"), true},
        {"equal date-times", D(2024, 3, 31), D(2024, 3, 31), false},
        {"missing against an empty text", M(), T(""), true},
    };
    for (const auto& c : cases) {
        // A second row keeps the value columns of mixed kinds where the case needs them.
        Table older = make_table({{"K", {I(1), I(2)}}, {"V", {c.before, T("z")}}});
        Table newer = make_table({{"K", {I(1), I(2)}}, {"V", {c.after, T("z")}}});
        CompareResult result = compare_exports(older, newer, "K");
        EXPECT_EQ(result.changed, c.changed ? 1 : 0) << c.what;
        if (c.changed) {
            // The columns are Change, K, Old V and New V, so cells 2 and 3 of the first row hold
            // the pair, each with its original kind.
            EXPECT_EQ(result.dataframe.cell(0, 2).kind(), c.before.kind()) << c.what << ": old value kept";
            EXPECT_EQ(result.dataframe.cell(0, 3).kind(), c.after.kind()) << c.what << ": new value kept";
        }
    }
}

TEST(CompareExports, IdentifiersMatchByCellEquality) {
    // 7 and 7.0 are one identifier; the number 7 and the text 7 are not; missing pairs with missing.
    Table older = make_table({{"K", {I(7), I(8), M()}}, {"V", {T("a"), T("b"), T("c")}}});
    Table newer = make_table({{"K", {R(7.0), T("8"), M()}}, {"V", {T("a"), T("b"), T("d")}}});
    CompareResult result = compare_exports(older, newer, "K");
    // The text 8 is added and the integer 8 removed; the two missing keys pair up, and their
    // values c and d make one change.
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.removed, 1);
    EXPECT_EQ(result.changed, 1);
    // The older identifiers stay whole across their missing cell; each keeps its kind.
    EXPECT_EQ(column_texts(result.dataframe, "K"), (std::vector<std::string>{"8", "8", "<missing>"}));
    // Row 0 is the added text 8, row 1 the removed integer 8.
    EXPECT_EQ(result.dataframe.cell(0, 1).kind(), CellKind::text);
    EXPECT_EQ(result.dataframe.cell(1, 1).kind(), CellKind::integer);
}

TEST(CompareExports, AGapElsewhereChangesNoWholeNumber) {
    // The newer export lost one value and gained a row without identifier: its whole numbers stay
    // whole, so only the emptied value is a change.
    Table older = make_table({{"K", {I(7), I(9)}}, {"Qty", {I(1), I(2)}}});
    Table newer = make_table({{"K", {I(7), I(9), M()}}, {"Qty", {I(1), M(), I(5)}}});
    CompareResult result = compare_exports(older, newer, "K");
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.removed, 0);
    EXPECT_EQ(result.changed, 1);
    // The added row has no identifier, and 9 still prints as 9 though the newer K column holds a
    // missing cell.
    EXPECT_EQ(column_texts(result.dataframe, "K"), (std::vector<std::string>{"<missing>", "9"}));
}

TEST(CompareExports, RefusesMissingKeysAndRepeatedIdentifiers) {
    Table older = make_table({{"Name", {T("a")}}, {"ID", {I(1)}}, {"Only old", {I(1)}}});
    Table newer = make_table({{"ID", {I(1)}}, {"Name", {T("a")}}});
    try {
        // with_column_removed(0) drops ID from the newer export.
        compare_exports(older, newer.with_column_removed(0), "ID");
        FAIL() << "a key missing from the newer export must be refused";
    } catch (const MissingColumnError& error) {
        EXPECT_EQ(error.column(), "ID");
        // In both refusals available() equals the columns the two exports share, in the older
        // export's order; Only old is never listed.
        EXPECT_EQ(error.available(), (std::vector<std::string>{"Name"}));
    }
    try {
        compare_exports(older, newer, "Key");
        FAIL() << "a key missing from both exports must be refused";
    } catch (const MissingColumnError& error) {
        EXPECT_EQ(error.available(), (std::vector<std::string>{"Name", "ID"}));
    }
    const std::string repeated = "\"ID\" contains duplicates. Choose a column that identifies each record once.";
    // 1 and 1.0 are equal cells, so they repeat one identifier, and two missing cells repeat too;
    // either side is refused.
    Table twice = make_table({{"ID", {I(1), R(1.0)}}});
    Table missing_twice = make_table({{"ID", {M(), M()}}});
    EXPECT_EQ(what_of([&] { compare_exports(twice, newer, "ID"); }), repeated);
    EXPECT_EQ(what_of([&] { compare_exports(newer, missing_twice, "ID"); }), repeated);
}

// A one-row export: the identifier plus `shared` columns C0, C1 and so on, each holding 1.
Table wide_export(std::size_t shared, std::int64_t id) {
    std::vector<std::pair<std::string, std::vector<Cell>>> columns = {{"ID", {I(id)}}};
    for (std::size_t i = 0; i < shared; ++i) {
        columns.push_back({"C" + std::to_string(i), {I(1)}});
    }
    return make_table(columns);
}

TEST(CompareExports, TheChangeTableMeetsTheColumnLimit) {
    // One added and one removed row: "Change", the identifier, every New and every Old column.
    EXPECT_EQ(compare_exports(wide_export(249, 1), wide_export(249, 2), "ID").dataframe.column_count(), 500u);
    EXPECT_EQ(what_of([] { compare_exports(wide_export(250, 1), wide_export(250, 2), "ID"); }),
              "This result has more than 500 columns, which exceeds the safe limit.");
}

TEST(RecommendIdentifier, BonusThenUniquenessThenGreaterName) {
    struct Case {
        const char* what;
        Table left;
        Table right;
        std::optional<std::string> expected;
    };
    // Uniqueness is distinct values per row, taking the smaller ratio of the two tables: A scores
    // min(2/2, 2/3) and B min(1/2, 3/3), so A wins; Paid and EMAIL win through the bonus although
    // their values repeat.
    const std::vector<Case> cases = {
        {"the name bonus beats an equally unique column",
         make_table({{"Name", {T("a"), T("b")}}, {"CustomerID", {I(1), I(2)}}}),
         make_table({{"CustomerID", {I(1), I(3)}}, {"Name", {T("a"), T("c")}}}), "CustomerID"},
        {"equal bonus and uniqueness: the greater name",
         make_table({{"CustomerID", {I(1), I(2)}}, {"OrderID", {I(1), I(2)}}}),
         make_table({{"CustomerID", {I(1), I(2)}}, {"OrderID", {I(1), I(2)}}}), "OrderID"},
        {"Paid earns the bonus as a plain substring",
         make_table({{"Serial", {I(1), I(2)}}, {"Paid", {B(true), B(true)}}}),
         make_table({{"Serial", {I(1), I(2)}}, {"Paid", {B(true), B(false)}}}), "Paid"},
        {"the bonus compares case-folded names",
         make_table({{"Zeta", {I(1), I(2)}}, {"E-MAIL ADDRESS", {I(1), I(1)}}, {"EMAIL", {I(1), I(1)}}}),
         make_table({{"Zeta", {I(1), I(2)}}, {"EMAIL", {I(1), I(1)}}}), "EMAIL"},
        {"missing cells lower the uniqueness", make_table({{"A", {I(1), M()}}, {"B", {I(1), I(2)}}}),
         make_table({{"A", {I(1), I(2)}}, {"B", {I(1), I(2)}}}), "B"},
        {"the smaller ratio of the two tables counts", make_table({{"A", {I(1), I(2)}}, {"B", {I(1), I(1)}}}),
         make_table({{"A", {I(1), I(2), I(2)}}, {"B", {I(1), I(2), I(3)}}}), "A"},
        {"tables without rows fall back on the name", make_table({{"B", {}}, {"A", {}}}),
         make_table({{"A", {}}, {"B", {}}}), "B"},
        {"no common column", make_table({{"A", {I(1)}}}), make_table({{"B", {I(1)}}}), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recommend_identifier(c.left, c.right), c.expected) << c.what;
    }
}

TEST(ChooseIdentifier, TypedNameThenRecommendationThenRefusal) {
    const Table older = make_table({{"Name", {T("a"), T("b")}}, {"CustomerID", {I(1), I(2)}}});
    const Table newer = make_table({{"CustomerID", {I(1), I(3)}}, {"Name", {T("a"), T("c")}}});
    // A typed name is taken without its surrounding blanks, whether or not it is a column.
    EXPECT_EQ(choose_identifier(older, newer, " \tName\u00a0"), "Name");
    EXPECT_EQ(choose_identifier(older, newer, "Region"), "Region");
    // Only blanks, or nothing at all, falls back on the recommendation, which picks CustomerID for
    // its bonus.
    EXPECT_EQ(choose_identifier(older, newer, "   "), "CustomerID");
    EXPECT_EQ(choose_identifier(older, newer, ""), "CustomerID");
    // With no shared column and no typed name, the choice is refused.
    EXPECT_EQ(what_of([&] {
                  choose_identifier(older, make_table({{"Total", {I(1)}}}), " ");
              }),
              "These files have no common column to identify records.");
}

}  // namespace
}  // namespace loomtide
