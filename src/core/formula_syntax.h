#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The formula language of calculated columns: numbers, column references, + - * / (also written
// × and ÷), signs and parentheses. A formula is parsed into a small tree that the program walks
// itself; its text is never run as code.
//
// The parser accepts a little more than the language so that it can tell two faults apart: text
// that is not well formed at all (unbalanced parentheses, "2Price", "$") fails the parse, while
// well-formed elements outside the language (2 ** 3, Price > 2, sum(Price), "text", 1,5, [])
// parse into `unsupported` nodes that the checks refuse later.
namespace loomtide::formula {

enum class NodeKind : std::uint8_t {
    number,       // a decimal constant
    column,       // a bracketed reference: `name` is the text between the brackets
    word,         // a bare word: a column reference only when a table has a qualifying column of that name
    negate,       // the sign -
    plus_sign,    // the sign +
    add,          // +
    subtract,     // -
    multiply,     // * or ×
    divide,       // / or ÷
    unsupported,  // a well-formed element outside the language; `children` are its operands
};

struct Node {
    NodeKind kind = NodeKind::number;
    double value = 0.0;                   // number: its value
    std::int64_t integer = 0;             // number: its value when `integral`
    bool integral = false;                // number: written without point or exponent and fits in 64 bits
    std::string name;                     // column, word: the name as written
    std::vector<std::uint32_t> children;  // operands, left to right
};

/// A parsed formula: nodes in one arena (children before their parent), the root last.
struct ParsedFormula {
    std::vector<Node> nodes;
    std::uint32_t root = 0;
    /// 1 for the formula, 2 per operator, sign or reference (bracketed or bare), 1 per number;
    /// elements outside the language count 2 each and 1 per text constant.
    std::size_t complexity = 0;
};

/// Parentheses, signs and other nested elements deeper than this make a formula not valid, so
/// that neither parsing nor evaluation can exhaust the stack.
inline constexpr std::size_t MAX_FORMULA_DEPTH = 200;

/// The tree of a well-formed formula, or nothing when the text is not well formed or is nested
/// deeper than MAX_FORMULA_DEPTH. Blanks and tabs between elements are ignored.
std::optional<ParsedFormula> parse_formula(std::string_view formula);

/// The bracketed references of a formula from left to right: an opening bracket, one or more
/// characters that are not a closing bracket, a closing bracket. The names are exact (no trimming).
std::vector<std::string> bracketed_names(std::string_view formula);

/// A place where a formula writes a column reference: a bracketed name (`begin` and `end` take
/// in the brackets) or a bare word, which names a column only when a table has a qualifying
/// column of that name. `name` is the text between the brackets, or the word.
struct WrittenReference {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string name;
    bool bracketed = false;
};

/// The references of a formula as its parser reads them, left to right; nothing when the text
/// is not well formed (a word inside a number such as 1e3 is no reference).
std::optional<std::vector<WrittenReference>> written_references(std::string_view formula);

/// Whether a column name may be written bare in a formula: it begins with an ASCII letter or an
/// underscore and holds only Unicode letters, digits and underscores.
bool is_bare_column_name(std::string_view name);

/// The definition-time check of a formula, before any table is known: it must be well formed,
/// within the complexity limit and hold nothing outside the language (bare words pass, as they
/// can only be resolved against a table). Raises WorkflowError
/// "This workflow contains an invalid calculation formula.".
void _validate_formula_setting(std::string_view formula);

}  // namespace loomtide::formula

namespace loomtide {
using formula::_validate_formula_setting;
}  // namespace loomtide
