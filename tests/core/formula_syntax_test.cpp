/*
 * Tests the formula parser from several sides: which inputs are rejected outright, which parse but
 * hold constructs outside the supported language, how complexity is counted, and how numbers and
 * precedence land in the node array. It also covers verbatim bracketed names and the refusal of
 * deep nesting. parse_formula returns an empty result for invalid syntax and otherwise a node
 * array with a root index, per-node kind, children, value and name, plus a complexity count. The
 * last test checks _validate_formula_setting, which folds every failure into one WorkflowError
 * message.
 */
#include "core/formula_syntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"

namespace loomtide::formula {
namespace {

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Builds "a0 + a1 + ..." with count references and count - 1 additions, to probe the complexity
// limit.
std::string sum_of_references(std::size_t count) {
    std::string formula = "a0";
    for (std::size_t i = 1; i < count; ++i) {
        formula += " + a" + std::to_string(i);
    }
    return formula;
}

enum class Verdict { invalid_syntax, outside_language, passes };

struct SyntaxCase {
    std::string formula;
    Verdict verdict;
};

// A parse that succeeds can still hold unsupported nodes; this is what separates outside_language
// from passes.
bool has_unsupported(const ParsedFormula& parsed) {
    for (const Node& node : parsed.nodes) {
        if (node.kind == NodeKind::unsupported) {
            return true;
        }
    }
    return false;
}

TEST(ParseFormula, TellsTheTwoFaultsApart) {
    const std::vector<SyntaxCase> cases = {
        {"Quantity * UnitPrice", Verdict::passes},
        {"[Unit Price] \u00d7 1.2", Verdict::passes},
        {"a \u00f7 -b", Verdict::passes},
        {"2 - -3", Verdict::passes},
        {"+-+2", Verdict::passes},
        {".5 + 5. + 1e3 + 1.5E-2 + 5.e1", Verdict::passes},
        {"\t(a + b) / 2 ", Verdict::passes},
        {"Gr\u00f6\u00dfe * 2", Verdict::passes},
        {"(1 + 2", Verdict::invalid_syntax},
        {"1 + 2)", Verdict::invalid_syntax},
        {"Price *", Verdict::invalid_syntax},
        {"* Price", Verdict::invalid_syntax},
        {"Price Qty", Verdict::invalid_syntax},
        {"2Price", Verdict::invalid_syntax},
        {"1.2.3", Verdict::invalid_syntax},
        {"1e", Verdict::invalid_syntax},
        {"$Price", Verdict::invalid_syntax},
        {"Price?", Verdict::invalid_syntax},
        {"[Unit Price", Verdict::invalid_syntax},
        {"Price]", Verdict::invalid_syntax},
        {"a = b", Verdict::invalid_syntax},
        {"", Verdict::invalid_syntax},
        {"()", Verdict::outside_language},
        {"2 ** 3", Verdict::outside_language},
        {"2 ^ 3", Verdict::outside_language},
        {"7 % 2", Verdict::outside_language},
        {"7 // 2", Verdict::outside_language},
        {"Price > 2", Verdict::outside_language},
        {"Price != 2", Verdict::outside_language},
        {"sum(Price)", Verdict::outside_language},
        {"max(a, b)", Verdict::outside_language},
        {"'text'", Verdict::outside_language},
        {"\"text\" + 1", Verdict::outside_language},
        {"1,5", Verdict::outside_language},
        {"[] + 1", Verdict::outside_language},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_formula(c.formula);
        // The empty result is tested first, since has_unsupported needs a parsed formula.
        const Verdict verdict = !parsed                    ? Verdict::invalid_syntax
                                : has_unsupported(*parsed) ? Verdict::outside_language
                                                           : Verdict::passes;
        EXPECT_EQ(verdict, c.verdict) << c.formula;
    }
}

TEST(ParseFormula, CountsComplexity) {
    // From the table, two bare words and one operator give 7, and each further " + aN" adds 4, so
    // 50 references give 3 + 49 × 4 = 199 and 51 give 203.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"Quantity * UnitPrice", 7},  {"(a + b) / 2", 10},          {"[Unit Price] * 2", 6}, {"-2", 4}, {"5", 2},
        {sum_of_references(50), 199}, {sum_of_references(51), 203},
    };
    for (const auto& [formula, expected] : cases) {
        const auto parsed = parse_formula(formula);
        ASSERT_TRUE(parsed) << formula;
        EXPECT_EQ(parsed->complexity, expected) << formula;
    }
}

TEST(ParseFormula, ReadsNumbersAndPrecedence) {
    const auto parsed = parse_formula("8 / 4 / 2");
    ASSERT_TRUE(parsed);
    const Node& root = parsed->nodes[parsed->root];
    ASSERT_EQ(root.kind, NodeKind::divide);
    EXPECT_EQ(parsed->nodes[root.children[0]].kind, NodeKind::divide);  // left to right
    EXPECT_EQ(parsed->nodes[root.children[1]].value, 2.0);

    const auto sign_first = parse_formula("-2 * 3");
    ASSERT_TRUE(sign_first);
    const Node& product = sign_first->nodes[sign_first->root];
    ASSERT_EQ(product.kind, NodeKind::multiply);
    // The sign binds tighter than multiplication, so the negation is the product's left operand,
    // not its root.
    EXPECT_EQ(sign_first->nodes[product.children[0]].kind, NodeKind::negate);

    const auto big = parse_formula("99999999999999999999 + 42 + 1e999");
    ASSERT_TRUE(big);
    // A literal too large for an integer is kept as a non-integral double.
    EXPECT_FALSE(big->nodes[0].integral);
    EXPECT_DOUBLE_EQ(big->nodes[0].value, 1e20);
    EXPECT_TRUE(big->nodes[1].integral);
    EXPECT_EQ(big->nodes[1].integer, 42);
    // Index 3 holds the last literal because the first addition is stored at index 2, between 42
    // and it; 1e999 overflows to infinity rather than failing the parse.
    EXPECT_TRUE(std::isinf(big->nodes[3].value));
}

TEST(ParseFormula, KeepsBracketedNamesExactly) {
    const auto parsed = parse_formula("[Price\u00d7Qty] + Price\u00d7Qty");
    ASSERT_TRUE(parsed);
    std::vector<std::string> names;
    for (const Node& node : parsed->nodes) {
        if (node.kind == NodeKind::column || node.kind == NodeKind::word) {
            names.push_back(node.name);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Price\u00d7Qty", "Price", "Qty"}));
}

TEST(ParseFormula, DeepNestingIsNotValidInsteadOfOverflowingTheStack) {
    // 1000 levels of brackets or 1999 stacked signs come back as invalid syntax, while 150 levels
    // still parse.
    EXPECT_FALSE(parse_formula(repeat("(", 1000) + "1" + repeat(")", 1000)));
    EXPECT_FALSE(parse_formula(repeat("-", 1999) + "1"));
    EXPECT_TRUE(parse_formula(repeat("(", 150) + "1" + repeat(")", 150)));
}

TEST(BracketedNames, ScansLeftToRight) {
    // Each name runs from a "[" to the next "]", spaces kept. Empty brackets yield nothing, an
    // inner "[" becomes part of the name, and an unclosed bracket is dropped.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"[Unit Price] * [Qty ]", {"Unit Price", "Qty "}},
        {"[] + [a]", {"a"}},
        {"[[a] + b]", {"[a"}},
        {"[open", {}},
        {"Price * 2", {}},
    };
    for (const auto& [formula, expected] : cases) {
        EXPECT_EQ(bracketed_names(formula), expected) << formula;
    }
}

TEST(BareColumnName, QualifyingNames) {
    EXPECT_TRUE(is_bare_column_name("Quantity"));
    EXPECT_TRUE(is_bare_column_name("Unit_Price"));
    EXPECT_TRUE(is_bare_column_name("Q1"));
    EXPECT_TRUE(is_bare_column_name("_x"));
    EXPECT_TRUE(is_bare_column_name("Gr\u00f6\u00dfe"));
    // Non-ASCII letters are accepted after the first character, but a leading one is refused.
    EXPECT_FALSE(is_bare_column_name("\u00c4rger"));
    EXPECT_FALSE(is_bare_column_name("1st"));
    EXPECT_FALSE(is_bare_column_name("Unit Price"));
    EXPECT_FALSE(is_bare_column_name("Price\u00d7Qty"));
    EXPECT_FALSE(is_bare_column_name(""));
}

TEST(ValidateFormulaSetting, DefinitionTimeCheck) {
    // Only syntax, supported constructs and complexity are checked here; names and arithmetic wait
    // for evaluation. Fifty references pass and fifty-one do not, so the cut lies between
    // complexity 199 and 203.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Quantity * UnitPrice", true},
        {"Price * 2", true},    // bare words are only resolved against a table
        {"[Price] * 2", true},  // so are bracketed names
        {"[Unit (Price] * 2", true},
        {"1 / 0", true},  // arithmetic faults show only when evaluated
        {"2 ** 3", false},
        {"sum(Price)", false},
        {"Price Qty", false},
        {"(1 + 2", false},
        {sum_of_references(50), true},
        {sum_of_references(51), false},
        {repeat("(", 1000) + "1" + repeat(")", 1000), false},
    };
    for (const auto& [formula, passes] : cases) {
        try {
            _validate_formula_setting(formula);
            EXPECT_TRUE(passes) << formula;
        } catch (const WorkflowError& error) {
            EXPECT_FALSE(passes) << formula;
            // Every rejection, whatever its cause, yields this one message.
            EXPECT_STREQ(error.what(), "This workflow contains an invalid calculation formula.");
        }
    }
}

}  // namespace
}  // namespace loomtide::formula
