/*
 * Turns formula text into tokens, then into a node tree by recursive descent, and answers the
 * definition-time questions about a formula. Text flows from tokenize into Parser, whose parse
 * fills one ParsedFormula arena and its complexity count. Text that is not well formed at either
 * stage throws the internal NotWellFormed; parse_formula and written_references turn it into an
 * empty result, and _validate_formula_setting turns it into a WorkflowError. bracketed_names scans
 * the raw text without tokenizing, and is_bare_column_name reuses the tokenizer's word-character
 * test.
 */
#include "core/formula_syntax.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

#include <unicode/uchar.h>

#include "core/errors.h"
#include "core/limits.h"
#include "core/text.h"

namespace loomtide::formula {
namespace {

// The tokenizer emits the ASCII spellings * and / for these, so the parser never sees the
// difference.
constexpr char32_t kTimes = U'\u00D7';
constexpr char32_t kDivide = U'\u00F7';

bool is_ascii_letter(char32_t c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char32_t c) noexcept {
    return c >= '0' && c <= '9';
}

// Letters and digits in the Unicode sense, and the underscore: the characters of a bare word.
bool is_word_char(char32_t c) noexcept {
    // ASCII is decided without ICU; from U+0080 on, ICU's letter and digit tests decide.
    if (c < 0x80) {
        return is_ascii_letter(c) || is_ascii_digit(c) || c == '_';
    }
    return u_isalpha(static_cast<UChar32>(c)) || u_isdigit(static_cast<UChar32>(c));
}

// Unlike is_word_char, a digit cannot start a word, so a leading digit always begins a number
// instead.
bool is_word_start(char32_t c) noexcept {
    if (c < 0x80) {
        return is_ascii_letter(c) || c == '_';
    }
    return u_isalpha(static_cast<UChar32>(c));
}

// Thrown inside the parser for text that is not well formed or nested too deeply.
struct NotWellFormed {};

enum class TokenKind : std::uint8_t { number, word, column, empty_brackets, text, open, close, comma, op, end };

// Only column, empty_brackets and word tokens record begin and end, as byte offsets into the text.
// Number tokens fill value, integer and integral, and text tokens keep none of their content.
struct Token {
    TokenKind kind = TokenKind::end;
    std::string text;       // word and column names, operator spellings
    std::size_t begin = 0;  // where the token is written, brackets included
    std::size_t end = 0;
    double value = 0.0;
    std::int64_t integer = 0;
    bool integral = false;
};

// The power of ten of a decimal's leading digit, roughly: enough to tell overflow from underflow.
long long decimal_exponent(std::string_view digits) {
    const std::size_t exponent_at = digits.find_first_of("eE");
    const std::string_view mantissa = digits.substr(0, exponent_at);
    long long exponent = 0;
    if (exponent_at != std::string_view::npos) {
        std::string_view written = digits.substr(exponent_at + 1);
        const bool negative = written.starts_with('-');
        if (written.starts_with('+') || negative) {
            written.remove_prefix(1);
        }
        constexpr long long kCap = 1'000'000;  // beyond any real, and no overflow while reading
        for (char c : written) {
            exponent = std::min(kCap, exponent * 10 + (c - '0'));
        }
        exponent = negative ? -exponent : exponent;
    }
    // point is the index of '.', or the mantissa's length when there is none. The result counts
    // the digits before the point, less leading zeros, plus the written exponent. "123.4" gives 3;
    // "0.005" gives point 1 and first 4, so -3 + 1 = -2; "1e400" gives 1 + 400 = 401.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        // A mantissa with no nonzero digit stands for zero, which can only underflow, so the
        // smallest value keeps the caller on the zero side.
        return std::numeric_limits<long long>::min();  // zero
    }
    const long long position =
        first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point) + 1;
    return position + exponent;
}

Token token_of(TokenKind kind) {
    Token token;
    token.kind = kind;
    return token;
}

// Digits without point or exponent are first read as a 64-bit whole number. Only if from_chars
// overflows, as with 20 digits, does reading fall through to a double. The text never carries a
// sign, because the tokenizer leaves signs to the parser.
Token number_token(std::string_view digits, bool has_point_or_exponent) {
    Token token;
    token.kind = TokenKind::number;
    if (!has_point_or_exponent) {
        std::int64_t whole = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
        if (error == std::errc() && end == digits.data() + digits.size()) {
            token.integral = true;
            token.integer = whole;
            token.value = static_cast<double>(whole);
            return token;
        }
        // A whole number beyond 64 bits is carried as a real.
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large for a real: an infinite value, refused once the result is known; too small: zero.
        value = decimal_exponent(digits) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != digits.data() + digits.size()) {
        throw NotWellFormed{};
    }
    token.value = value;
    return token;
}

// An end token is always appended last. Every peek in the parser stays inside the vector because
// no parser step advances past end.
std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    const auto peek = [&](std::size_t at) -> char { return at < text.size() ? text[at] : '\0'; };
    const auto add_op = [&](std::string spelling) {
        Token token;
        token.kind = TokenKind::op;
        token.text = std::move(spelling);
        tokens.push_back(std::move(token));
    };
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char c = text[pos];
        // Only blanks and tabs are skipped; a newline or other control character reaches the final
        // throw.
        if (c == ' ' || c == '\t') {
            ++pos;
            continue;
        }
        // A number starts at a digit, or at a point followed by a digit; a lone point falls
        // through and fails.
        if (is_ascii_digit(static_cast<unsigned char>(c)) ||
            (c == '.' && is_ascii_digit(static_cast<unsigned char>(peek(pos + 1))))) {
            bool point_or_exponent = false;
            while (is_ascii_digit(static_cast<unsigned char>(peek(pos)))) {
                ++pos;
            }
            if (peek(pos) == '.') {
                point_or_exponent = true;
                ++pos;
                while (is_ascii_digit(static_cast<unsigned char>(peek(pos)))) {
                    ++pos;
                }
            }
            if (peek(pos) == 'e' || peek(pos) == 'E') {
                point_or_exponent = true;
                ++pos;
                if (peek(pos) == '+' || peek(pos) == '-') {
                    ++pos;
                }
                // An exponent marker needs at least one digit, so 2e and 2e+ are not well formed.
                if (!is_ascii_digit(static_cast<unsigned char>(peek(pos)))) {
                    throw NotWellFormed{};
                }
                while (is_ascii_digit(static_cast<unsigned char>(peek(pos)))) {
                    ++pos;
                }
            }
            // A number runs straight into letters, digits or another point: 2Price, 1.2.3.
            if (pos < text.size()) {
                std::size_t probe = pos;
                const char32_t next = next_codepoint(text, probe);
                // The exponent has already been consumed, so 1e3 is a single number and its e
                // never becomes a word.
                if (next == '.' || is_word_char(next)) {
                    throw NotWellFormed{};
                }
            }
            std::string_view digits = text.substr(start, pos - start);
            std::string padded;
            if (digits.front() == '.' || digits.find(".e") != std::string_view::npos ||
                digits.find(".E") != std::string_view::npos || digits.back() == '.') {
                // Written forms such as .5, 5. and 5.e3 are read as 0.5, 5.0 and 5.0e3.
                for (std::size_t i = 0; i < digits.size(); ++i) {
                    const bool bare_point = digits[i] == '.';
                    if (bare_point && i == 0) {
                        padded += '0';
                    }
                    padded += digits[i];
                    if (bare_point && (i + 1 == digits.size() || digits[i + 1] == 'e' || digits[i + 1] == 'E')) {
                        padded += '0';
                    }
                }
                // digits now views padded, which lives until the end of this branch, so
                // number_token reads it while it is still alive.
                digits = padded;
            }
            tokens.push_back(number_token(digits, point_or_exponent));
            continue;
        }
        if (c == '[') {
            // The name runs to the first closing bracket, with no escape, so it may hold blanks or
            // an opening bracket but never ]. [Unit price] at 0 gets begin 0 and end 12, brackets
            // included.
            const std::size_t close = text.find(']', pos + 1);
            if (close == std::string_view::npos) {
                throw NotWellFormed{};
            }
            Token token;
            if (close == pos + 1) {
                token.kind = TokenKind::empty_brackets;
            } else {
                token.kind = TokenKind::column;
                token.text = std::string(text.substr(pos + 1, close - pos - 1));
            }
            token.begin = pos;
            token.end = close + 1;
            tokens.push_back(std::move(token));
            pos = close + 1;
            continue;
        }
        // Each quote closes only its own kind, and a backslash skips the next byte, so an escaped
        // quote does not end the text. A backslash as the last byte jumps past the end, and the
        // text counts as unclosed.
        if (c == '"' || c == '\'') {
            ++pos;
            while (pos < text.size() && text[pos] != c) {
                pos += text[pos] == '\\' ? 2 : 1;
            }
            if (pos >= text.size()) {
                throw NotWellFormed{};
            }
            ++pos;
            // The content is dropped, so words inside quotes never become references.
            Token token;
            token.kind = TokenKind::text;
            tokens.push_back(std::move(token));
            continue;
        }
        switch (c) {
            case '(':
                tokens.push_back(token_of(TokenKind::open));
                ++pos;
                continue;
            case ')':
                tokens.push_back(token_of(TokenKind::close));
                ++pos;
                continue;
            case ',':
                tokens.push_back(token_of(TokenKind::comma));
                ++pos;
                continue;
            case '+':
            case '-':
            case '%':
            case '^':
            case '&':
            case '|':
            case '~':
                add_op(std::string(1, c));
                ++pos;
                continue;
            // A doubled * or / is one token, so ** and // reach the parser as operators distinct
            // from * and /.
            case '*':
            case '/':
                if (peek(pos + 1) == c) {
                    add_op(std::string(2, c));
                    pos += 2;
                } else {
                    add_op(std::string(1, c));
                    ++pos;
                }
                continue;
            case '<':
            case '>':
                if (peek(pos + 1) == '=') {
                    add_op(std::string{c, '='});
                    pos += 2;
                } else {
                    add_op(std::string(1, c));
                    ++pos;
                }
                continue;
            // A single = or ! is not well formed; only == and != are read.
            case '=':
            case '!':
                if (peek(pos + 1) != '=') {
                    throw NotWellFormed{};
                }
                add_op(std::string{c, '='});
                pos += 2;
                continue;
            default:
                break;
        }
        std::size_t next = pos;
        const char32_t cp = next_codepoint(text, next);
        if (cp == kTimes || cp == kDivide) {
            add_op(cp == kTimes ? "*" : "/");
            pos = next;
            continue;
        }
        // A word runs while characters pass is_word_char and is stored byte for byte, with its
        // byte offsets.
        if (is_word_start(cp)) {
            std::size_t end = next;
            while (end < text.size()) {
                std::size_t probe = end;
                if (!is_word_char(next_codepoint(text, probe))) {
                    break;
                }
                end = probe;
            }
            Token token;
            token.kind = TokenKind::word;
            token.text = std::string(text.substr(pos, end - pos));
            token.begin = pos;
            token.end = end;
            tokens.push_back(std::move(token));
            pos = end;
            continue;
        }
        throw NotWellFormed{};
    }
    tokens.push_back(token_of(TokenKind::end));
    return tokens;
}

// Recursive descent, lowest precedence first. Every level that can nest (parentheses, signs,
// powers, call arguments) goes through `Nest`, which bounds the depth.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // The formula itself counts 1 before any node is added. Tokens left over after the top-level
    // sequence, as in 1 2 or (1)), fail the parse. For 1+2 the count becomes 1 + 1 + 1 + 2 = 5.
    ParsedFormula parse() {
        result_.complexity = 1;
        result_.root = sequence();
        if (peek().kind != TokenKind::end) {
            throw NotWellFormed{};
        }
        return std::move(result_);
    }

private:
    // Counts the nesting levels open right now. The top-level sequence is one, and each
    // parenthesized group adds one through its own sequence, so 199 nested parentheses parse and
    // 200 fail. Operator chains loop rather than recurse, so 1+1+...+1 needs no level per
    // operator.
    struct Nest {
        explicit Nest(std::size_t& depth) : depth_(depth) {
            if (++depth_ > MAX_FORMULA_DEPTH) {
                throw NotWellFormed{};
            }
        }
        ~Nest() { --depth_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        std::size_t& depth_;
    };

    const Token& peek() const { return tokens_[pos_]; }
    bool at_op(std::string_view spelling) const { return peek().kind == TokenKind::op && peek().text == spelling; }

    // Children are always added before their parent, so an index only refers to an earlier node in
    // the arena.
    std::uint32_t add(Node node, std::size_t cost) {
        result_.complexity += cost;
        result_.nodes.push_back(std::move(node));
        return static_cast<std::uint32_t>(result_.nodes.size() - 1);
    }
    std::uint32_t add_operator(NodeKind kind, std::vector<std::uint32_t> children) {
        Node node;
        node.kind = kind;
        node.children = std::move(children);
        return add(std::move(node), 2);
    }

    // Comma-separated expressions (a tuple, as in the decimal comma 1,5) are outside the language.
    std::uint32_t sequence() {
        Nest nest(depth_);
        std::uint32_t first = comparison();
        if (peek().kind != TokenKind::comma) {
            return first;
        }
        std::vector<std::uint32_t> items{first};
        while (peek().kind == TokenKind::comma) {
            ++pos_;
            // A comma followed by the end or by a closing parenthesis is taken as a trailing
            // comma. So 1, and (1,) still parse, as one-item unsupported tuples.
            if (peek().kind == TokenKind::end || peek().kind == TokenKind::close) {
                break;  // a trailing comma
            }
            items.push_back(comparison());
        }
        return add_operator(NodeKind::unsupported, std::move(items));
    }

    // Comparisons chain left to right: 1 < 2 < 3 becomes (1 < 2) < 3, and every comparison is
    // unsupported.
    std::uint32_t comparison() {
        std::uint32_t left = bit_or();
        while (at_op("<") || at_op(">") || at_op("<=") || at_op(">=") || at_op("==") || at_op("!=")) {
            ++pos_;
            left = add_operator(NodeKind::unsupported, {left, bit_or()});
        }
        return left;
    }

    // From loose to tight, precedence runs: comparison, |, ^, &, + and -, then * / // %, signs,
    // **, and primaries. So ^ is a bitwise operator here, not a power.
    std::uint32_t bit_or() {
        std::uint32_t left = bit_xor();
        while (at_op("|")) {
            ++pos_;
            left = add_operator(NodeKind::unsupported, {left, bit_xor()});
        }
        return left;
    }

    std::uint32_t bit_xor() {
        std::uint32_t left = bit_and();
        while (at_op("^")) {
            ++pos_;
            left = add_operator(NodeKind::unsupported, {left, bit_and()});
        }
        return left;
    }

    std::uint32_t bit_and() {
        std::uint32_t left = additive();
        while (at_op("&")) {
            ++pos_;
            left = add_operator(NodeKind::unsupported, {left, additive()});
        }
        return left;
    }

    std::uint32_t additive() {
        std::uint32_t left = term();
        while (at_op("+") || at_op("-")) {
            const NodeKind kind = at_op("+") ? NodeKind::add : NodeKind::subtract;
            ++pos_;
            left = add_operator(kind, {left, term()});
        }
        return left;
    }

    std::uint32_t term() {
        std::uint32_t left = factor();
        while (at_op("*") || at_op("/") || at_op("//") || at_op("%")) {
            // The single-star token never matches **, which is left to power; // and % parse as
            // unsupported.
            const NodeKind kind = at_op("*")   ? NodeKind::multiply
                                  : at_op("/") ? NodeKind::divide
                                               : NodeKind::unsupported;
            ++pos_;
            left = add_operator(kind, {left, factor()});
        }
        return left;
    }

    // Each sign recurses under its own Nest, so --1 is negate(negate(1)) and a long run of signs
    // is bounded. Since the operand is a factor, -2 ** 2 is the negation of 2 ** 2.
    std::uint32_t factor() {
        if (at_op("+") || at_op("-") || at_op("~")) {
            const NodeKind kind = at_op("+")   ? NodeKind::plus_sign
                                  : at_op("-") ? NodeKind::negate
                                               : NodeKind::unsupported;
            ++pos_;
            Nest nest(depth_);
            return add_operator(kind, {factor()});
        }
        return power();
    }

    // The right operand is a factor, which makes ** right-associative and lets it take a sign: 2
    // ** 3 ** 2 is 2 ** (3 ** 2), and 2 ** -1 parses.
    std::uint32_t power() {
        const std::uint32_t base = primary();
        if (!at_op("**")) {
            return base;
        }
        ++pos_;
        Nest nest(depth_);
        return add_operator(NodeKind::unsupported, {base, factor()});
    }

    std::uint32_t primary() {
        // token stays valid while nodes are added, since only result_.nodes grows and tokens_
        // never changes.
        const Token& token = peek();
        switch (token.kind) {
            case TokenKind::number: {
                Node node;
                node.kind = NodeKind::number;
                node.value = token.value;
                node.integer = token.integer;
                node.integral = token.integral;
                ++pos_;
                return add(std::move(node), 1);
            }
            case TokenKind::column: {
                Node node;
                node.kind = NodeKind::column;
                node.name = token.text;
                ++pos_;
                return add(std::move(node), 2);
            }
            case TokenKind::word: {
                Node node;
                node.kind = NodeKind::word;
                node.name = token.text;
                ++pos_;
                // The word node costs 2 whether or not a call follows. A call adds 2 more and
                // holds the word plus one child for all its arguments, so sum(1,2) has the word
                // and an unsupported pair as children.
                const std::uint32_t word = add(std::move(node), 2);
                if (peek().kind != TokenKind::open) {
                    return word;
                }
                // A function call: the name and its arguments, outside the language.
                ++pos_;
                Nest nest(depth_);
                std::vector<std::uint32_t> parts{word};
                if (peek().kind != TokenKind::close) {
                    parts.push_back(sequence());
                }
                expect_close();
                return add_operator(NodeKind::unsupported, std::move(parts));
            }
            case TokenKind::empty_brackets: {
                ++pos_;
                return add_operator(NodeKind::unsupported, {});
            }
            case TokenKind::text: {
                ++pos_;
                Node node;
                node.kind = NodeKind::unsupported;
                return add(std::move(node), 1);
            }
            case TokenKind::open: {
                ++pos_;
                // () is an empty tuple. A group around an expression adds no node, so parentheses
                // cost nothing toward complexity.
                if (peek().kind == TokenKind::close) {
                    ++pos_;
                    return add_operator(NodeKind::unsupported, {});  // an empty tuple
                }
                const std::uint32_t inner = sequence();
                expect_close();
                return inner;
            }
            default:
                throw NotWellFormed{};
        }
    }

    void expect_close() {
        if (peek().kind != TokenKind::close) {
            throw NotWellFormed{};
        }
        ++pos_;
    }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    ParsedFormula result_;
};

}  // namespace

// Only NotWellFormed is caught; any other exception, such as a failed allocation, still reaches
// the caller.
std::optional<ParsedFormula> parse_formula(std::string_view formula) {
    try {
        return Parser(tokenize(formula)).parse();
    } catch (const NotWellFormed&) {
        return std::nullopt;
    }
}

// Scans the raw text without tokenizing, so it works on text that is not well formed and also
// reports brackets inside quotes: '[a]' yields a. An unclosed bracket ends the scan.
std::vector<std::string> bracketed_names(std::string_view formula) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while ((pos = formula.find('[', pos)) != std::string_view::npos) {
        const std::size_t close = formula.find(']', pos + 1);
        if (close == std::string_view::npos) {
            break;
        }
        if (close == pos + 1) {
            ++pos;  // "[]" names nothing; a later bracket may still open a reference
            continue;
        }
        // A name is taken up to the first closing bracket, so [a[b] yields a[b.
        names.emplace_back(formula.substr(pos + 1, close - pos - 1));
        pos = close + 1;
    }
    return names;
}

// Words are reported whether or not a table has such a column, and function names count as words,
// so sum(Price) yields sum and Price. Quoted text contributes nothing, because its tokens carry no
// content.
std::optional<std::vector<WrittenReference>> written_references(std::string_view formula) {
    std::vector<Token> tokens;
    try {
        tokens = tokenize(formula);
    } catch (const NotWellFormed&) {
        return std::nullopt;
    }
    std::vector<WrittenReference> references;
    for (Token& token : tokens) {
        if (token.kind == TokenKind::column || token.kind == TokenKind::word) {
            references.push_back({token.begin, token.end, std::move(token.text), token.kind == TokenKind::column});
        }
    }
    return references;
}

// Empty names and names that are not valid UTF-8 are refused first. The first byte must then be an
// ASCII letter or underscore, a stricter start than is_word_start allows. Price_2 passes; 2Price
// and Unit price do not.
bool is_bare_column_name(std::string_view name) {
    if (name.empty() || !is_valid_utf8(name)) {
        return false;
    }
    const char first = name.front();
    if (!is_ascii_letter(static_cast<unsigned char>(first)) && first != '_') {
        return false;
    }
    std::size_t pos = 0;
    while (pos < name.size()) {
        if (!is_word_char(next_codepoint(name, pos))) {
            return false;
        }
    }
    return true;
}

// Three failures share one message: text that is not well formed, complexity above
// MAX_FORMULA_NODES, or any unsupported node, such as the call in sum(Price) or the tuple in 1,5.
// Word nodes are not checked here.
void _validate_formula_setting(std::string_view formula) {
    static const char* const kInvalid = "This workflow contains an invalid calculation formula.";
    const auto parsed = parse_formula(formula);
    if (!parsed || parsed->complexity > MAX_FORMULA_NODES) {
        throw WorkflowError(kInvalid);
    }
    for (const Node& node : parsed->nodes) {
        if (node.kind == NodeKind::unsupported) {
            throw WorkflowError(kInvalid);
        }
    }
}

}  // namespace loomtide::formula
