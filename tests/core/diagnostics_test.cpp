/*
 * Checks inspect_dataframe, which returns its findings in a fixed order: empty rows, duplicate
 * rows, missing values, then duplicated values in identifier columns. A finding appears only when
 * its count is nonzero, and each one carries a code, a count and a message.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/diagnostics.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// In "four columns of three missing rows", the 3 identical rows count as 2 duplicates (the first
// is not counted), and 12 = 4 × 3 missing cells. Blank texts make a row empty but are not counted
// as missing. Identifier counts skip missing values: in "Paid", A appears three times, giving 2,
// and the two gaps add nothing. "E-mail" and "Phone NUMBER" repeat every value yet get no finding.
// Integer 1 and real 1.0 count as the same value.
TEST(InspectDataframe, ReportsTheFourFindingsInOrderOnlyWhenPresent) {
    struct Case {
        const char* what;
        Table table;
        std::vector<Finding> expected;
    } cases[] = {
        {"no rows", make_table({{"id", {}}}), {}},
        {"tidy", make_table({{"a", {I(1), I(2)}}}), {}},
        {"four columns of three missing rows",
         make_table({{"a", {M(), M(), M()}}, {"b", {M(), M(), M()}}, {"c", {M(), M(), M()}}, {"d", {M(), M(), M()}}}),
         {{"empty_rows", 3, "completely empty rows"},
          {"duplicates", 2, "exact duplicate rows"},
          {"missing", 12, "missing values"}}},
        {"blank text is empty but not missing, and duplicates only the same blanks",
         make_table({{"a", {T("  "), T("  "), T(" "), I(1)}}, {"b", {M(), M(), M(), I(1)}}}),
         {{"empty_rows", 3, "completely empty rows"},
          {"duplicates", 1, "exact duplicate rows"},
          {"missing", 3, "missing values"}}},
        {"identifier columns by folded substring, two at most",
         make_table({{"Paid", {T("A"), T("A"), T("A"), M(), M(), T("B")}},
                     {"E-mail", {I(1), I(1), I(1), I(1), I(1), I(1)}},
                     {"Customer ID", {I(1), R(1.0), I(2), I(3), I(4), I(5)}},
                     {"Phone NUMBER", {I(7), I(7), I(7), I(7), I(7), I(7)}}}),
         {{"duplicates", 1, "exact duplicate rows"},
          {"missing", 2, "missing values"},
          {"duplicate_identifier", 2, "duplicated values in \"Paid\""},
          {"duplicate_identifier", 1, "duplicated values in \"Customer ID\""}}},
        // Duplicate rows are looked for among the rows sharing an identifier (or, without one, a
        // first-column cell) with another row; a missing identifier is shared like any other.
        {"rows sharing an identifier compared whole",
         make_table({{"OrderID", {I(1), I(2), I(2), I(3), I(3), I(4), I(5), I(6)}},
                     {"Country", {T("FR"), T("FR"), T("FR"), T("DE"), T("ES"), T("FR"), T("FR"), T("FR")}}}),
         {{"duplicates", 1, "exact duplicate rows"}, {"duplicate_identifier", 2, "duplicated values in \"OrderID\""}}},
        {"duplicate rows without an identifier value",
         make_table({{"OrderID", {M(), M(), R(1.0), I(2), I(3), I(4)}},
                     {"x", {T("a"), T("a"), T("a"), T("a"), T("b"), T("c")}}}),
         {{"duplicates", 1, "exact duplicate rows"}, {"missing", 2, "missing values"}}},
        {"whole-number identifiers with gaps",
         make_table({{"OrderID", {I(10259), M(), I(10259), M(), I(7)}}, {"Qty", {I(4), I(1), I(4), I(1), M()}}}),
         {{"duplicates", 2, "exact duplicate rows"},
          {"missing", 3, "missing values"},
          {"duplicate_identifier", 1, "duplicated values in \"OrderID\""}}},
        {"without an identifier the first column narrows",
         make_table({{"Name", {T("a"), T("b"), T("b"), T("c"), T("d"), T("e")}},
                     {"Qty", {I(1), I(2), I(2), I(2), I(3), I(3)}}}),
         {{"duplicates", 1, "exact duplicate rows"}}},
    };
    // Comparing whole vectors checks order and count together, so an extra finding or a swapped
    // pair fails just like a wrong number.
    for (const auto& c : cases) {
        EXPECT_EQ(inspect_dataframe(c.table), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace loomtide
