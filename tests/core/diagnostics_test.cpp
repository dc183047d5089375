#include <gtest/gtest.h>

#include <vector>

#include "core/diagnostics.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inspect_dataframe(c.table), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace loomtide
