#include "engine/formula.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/formula_syntax.h"
#include "core/limits.h"

namespace loomtide::formula {
namespace {

constexpr const char* kNotValid = "This calculation is not valid. Check the formula and column names.";
constexpr const char* kTooComplex = "This formula is too complex to evaluate safely.";
constexpr const char* kOutsideLanguage =
    "The formula can only use columns, numbers, +, -, \u00d7, \u00f7 and parentheses.";
constexpr const char* kInfinite = "This calculation produced an infinite value. Check for division by zero.";

using Integers = std::vector<std::int64_t>;
using Reals = std::vector<double>;       // not-a-number marks a missing row
using Gaps = std::vector<std::uint8_t>;  // 1 marks a missing row of an integral column

// An intermediate result: one number (computed from numbers alone) or a whole column of values,
// integral or real. Columns are shared so that a column read once can feed several operators.
// An integral column's missing rows are marked in `gaps` (none when it has no missing row) and
// hold 0 among its integers.
struct Value {
    bool scalar = true;
    bool integral = true;
    std::int64_t integer = 0;
    double real = 0.0;
    std::shared_ptr<const Integers> integers;
    std::shared_ptr<const Gaps> gaps;
    std::shared_ptr<const Reals> reals;
};

Value integer_scalar(std::int64_t value) {
    Value v;
    v.integer = value;
    v.real = static_cast<double>(value);
    return v;
}

Value real_scalar(double value) {
    Value v;
    v.integral = false;
    v.real = value;
    return v;
}

Value integer_column(Integers values, std::shared_ptr<const Gaps> gaps) {
    Value v;
    v.scalar = false;
    v.integers = std::make_shared<const Integers>(std::move(values));
    v.gaps = std::move(gaps);
    return v;
}

Value real_column(Reals values) {
    Value v;
    v.scalar = false;
    v.integral = false;
    v.reals = std::make_shared<const Reals>(std::move(values));
    return v;
}

// Row accessors, so that one loop serves a number and a column, an integer and a real operand.
template <typename T>
struct Constant {
    T value;
    T operator()(std::size_t) const noexcept { return value; }
};
template <typename T>
struct Rows {
    const T* values;
    T operator()(std::size_t row) const noexcept { return values[row]; }
};
struct IntegerRowsAsReal {
    const std::int64_t* values;
    double operator()(std::size_t row) const noexcept { return static_cast<double>(values[row]); }
};
struct IntegerRowsWithGapsAsReal {
    const std::int64_t* values;
    const std::uint8_t* gaps;
    double operator()(std::size_t row) const noexcept {
        return gaps[row] != 0 ? std::nan("") : static_cast<double>(values[row]);
    }
};

template <typename F>
auto with_integer_rows(const Value& v, F&& f) {
    return v.scalar ? f(Constant<std::int64_t>{v.integer}) : f(Rows<std::int64_t>{v.integers->data()});
}

// Every operand read as reals, without materialising a converted copy.
template <typename F>
auto with_real_rows(const Value& v, F&& f) {
    if (v.scalar) {
        return f(Constant<double>{v.real});
    }
    if (v.integral && v.gaps) {
        return f(IntegerRowsWithGapsAsReal{v.integers->data(), v.gaps->data()});
    }
    if (v.integral) {
        return f(IntegerRowsAsReal{v.integers->data()});
    }
    return f(Rows<double>{v.reals->data()});
}

// Each returns true when the result left 64 bits.
struct AddIntegers {
    bool operator()(std::int64_t a, std::int64_t b, std::int64_t& out) const noexcept {
        return __builtin_add_overflow(a, b, &out);
    }
};
struct SubtractIntegers {
    bool operator()(std::int64_t a, std::int64_t b, std::int64_t& out) const noexcept {
        return __builtin_sub_overflow(a, b, &out);
    }
};
struct MultiplyIntegers {
    bool operator()(std::int64_t a, std::int64_t b, std::int64_t& out) const noexcept {
        return __builtin_mul_overflow(a, b, &out);
    }
};

// The missing rows of a result: those missing in either operand.
std::shared_ptr<const Gaps> combined_gaps(const Value& a, const Value& b, std::size_t rows) {
    if (!a.gaps || !b.gaps) {
        return a.gaps ? a.gaps : b.gaps;
    }
    Gaps out(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        out[row] = (*a.gaps)[row] | (*b.gaps)[row];
    }
    return std::make_shared<const Gaps>(std::move(out));
}

// Integer arithmetic over whole operands; nothing when any row that is not missing overflows, so
// that the caller can carry the whole operation out in reals instead.
template <typename Op>
std::optional<Value> integer_arithmetic(const Value& a, const Value& b, std::size_t rows, Op op) {
    if (a.scalar && b.scalar) {
        std::int64_t out = 0;
        if (op(a.integer, b.integer, out)) {
            return std::nullopt;
        }
        return integer_scalar(out);
    }
    std::shared_ptr<const Gaps> gaps = combined_gaps(a, b, rows);
    return with_integer_rows(a, [&](auto left) {
        return with_integer_rows(b, [&](auto right) -> std::optional<Value> {
            Integers out(rows);
            bool overflow = false;
            if (gaps) {
                const Gaps& missing = *gaps;
                for (std::size_t row = 0; row < rows; ++row) {
                    if (missing[row] == 0) {
                        overflow |= op(left(row), right(row), out[row]);
                    }
                }
            } else {
                for (std::size_t row = 0; row < rows; ++row) {
                    overflow |= op(left(row), right(row), out[row]);
                }
            }
            if (overflow) {
                return std::nullopt;
            }
            return integer_column(std::move(out), std::move(gaps));
        });
    });
}

template <typename Op>
Value real_arithmetic(const Value& a, const Value& b, std::size_t rows, Op op) {
    if (a.scalar && b.scalar) {
        const double out = op(a.real, b.real);
        if (std::isnan(out)) {
            throw WorkflowError(kNotValid);  // only infinite constants get here: inf - inf
        }
        return real_scalar(out);
    }
    return with_real_rows(a, [&](auto left) {
        return with_real_rows(b, [&](auto right) {
            Reals out(rows);
            for (std::size_t row = 0; row < rows; ++row) {
                out[row] = op(left(row), right(row));
            }
            return real_column(std::move(out));
        });
    });
}

Value arithmetic(NodeKind kind, const Value& a, const Value& b, std::size_t rows) {
    if (kind == NodeKind::divide) {
        if (a.scalar && b.scalar && b.real == 0.0) {
            throw WorkflowError(kNotValid);
        }
        // Per row, x / 0 is an infinity of x's sign and 0 / 0 is missing, as real division gives.
        return real_arithmetic(a, b, rows, [](double x, double y) { return x / y; });
    }
    if (a.integral && b.integral) {
        std::optional<Value> exact;
        switch (kind) {
            case NodeKind::add:
                exact = integer_arithmetic(a, b, rows, AddIntegers{});
                break;
            case NodeKind::subtract:
                exact = integer_arithmetic(a, b, rows, SubtractIntegers{});
                break;
            default:
                exact = integer_arithmetic(a, b, rows, MultiplyIntegers{});
                break;
        }
        if (exact) {
            return std::move(*exact);
        }
    }
    switch (kind) {
        case NodeKind::add:
            return real_arithmetic(a, b, rows, [](double x, double y) { return x + y; });
        case NodeKind::subtract:
            return real_arithmetic(a, b, rows, [](double x, double y) { return x - y; });
        default:
            return real_arithmetic(a, b, rows, [](double x, double y) { return x * y; });
    }
}

Value negation(const Value& v, std::size_t rows) {
    return arithmetic(NodeKind::subtract, integer_scalar(0), v, rows);
}

// The numeric reading of a table column as a whole operand.
Value read_column(const Column& column) {
    const ColumnPtr reading =
        column.kind() == ColumnKind::integer || column.kind() == ColumnKind::real ? nullptr : numeric_reading(column);
    const Column& numbers = reading ? *reading : column;
    const std::size_t rows = numbers.size();
    if (numbers.kind() == ColumnKind::integer) {
        Integers values(rows);
        Gaps gaps;
        for (std::size_t row = 0; row < rows; ++row) {
            if (numbers.is_missing(row)) {
                gaps.resize(rows, 0);  // grows once, at the first missing row
                gaps[row] = 1;
            } else {
                values[row] = numbers.integer_at(row);
            }
        }
        return integer_column(std::move(values),
                              gaps.empty() ? nullptr : std::make_shared<const Gaps>(std::move(gaps)));
    }
    Reals values(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const CellKind kind = numbers.cell_kind(row);
        values[row] = kind == CellKind::real      ? numbers.real_at(row)
                      : kind == CellKind::integer ? static_cast<double>(numbers.integer_at(row))
                                                  : std::nan("");
    }
    return real_column(std::move(values));
}

class Evaluator {
public:
    Evaluator(const Table& table, const ParsedFormula& parsed) : table_(table), parsed_(parsed) {}

    // Depth first, left operand before right operand. The depth is bounded by the parser.
    Value evaluate(std::uint32_t index) {
        const Node& node = parsed_.nodes[index];
        switch (node.kind) {
            case NodeKind::number:
                return node.integral ? integer_scalar(node.integer) : real_scalar(node.value);
            case NodeKind::column:
                return column_named(node.name, true);
            case NodeKind::word:
                return column_named(node.name, false);
            case NodeKind::plus_sign:
                return evaluate(node.children[0]);
            case NodeKind::negate:
                return negation(evaluate(node.children[0]), table_.row_count());
            case NodeKind::add:
            case NodeKind::subtract:
            case NodeKind::multiply:
            case NodeKind::divide: {
                const Value left = evaluate(node.children[0]);
                const Value right = evaluate(node.children[1]);
                return arithmetic(node.kind, left, right, table_.row_count());
            }
            case NodeKind::unsupported:
                break;
        }
        // Refused as soon as it is met: its operands are never evaluated, so (1/0) ** 2 reports
        // the operator, not the division inside it.
        throw WorkflowError(kOutsideLanguage);
    }

private:
    Value column_named(const std::string& name, bool bracketed) {
        const auto position = table_.find(name);
        // A bare word is a column only when the column's name may be written bare.
        if (!position || (!bracketed && !is_bare_column_name(name))) {
            if (bracketed) {
                throw MissingColumnError(name, table_.names());  // resolved before parsing; kept as a guard
            }
            throw WorkflowError(kOutsideLanguage);
        }
        auto cached = read_.find(*position);
        if (cached == read_.end()) {
            cached = read_.emplace(*position, read_column(*table_.column(*position))).first;
        }
        return cached->second;
    }

    const Table& table_;
    const ParsedFormula& parsed_;
    std::map<std::size_t, Value> read_;
};

bool has_infinity(const Value& v) {
    if (v.scalar) {
        return std::isinf(v.real);
    }
    if (v.integral) {
        return false;
    }
    for (double x : *v.reals) {
        if (std::isinf(x)) {
            return true;
        }
    }
    return false;
}

}  // namespace

ColumnPtr evaluate_formula(const Table& table, std::string_view formula) {
    for (const std::string& name : bracketed_names(formula)) {
        if (!table.has_column(name)) {
            throw MissingColumnError(name, table.names());
        }
    }
    const auto parsed = parse_formula(formula);
    if (!parsed) {
        throw WorkflowError(kNotValid);
    }
    if (parsed->complexity > MAX_FORMULA_NODES) {
        throw WorkflowError(kTooComplex);
    }
    const Value result = Evaluator(table, *parsed).evaluate(parsed->root);
    if (has_infinity(result)) {
        throw WorkflowError(kInfinite);
    }

    const std::size_t rows = table.row_count();
    ColumnBuilder builder(rows);
    if (result.integral) {
        for (std::size_t row = 0; row < rows; ++row) {
            if (result.gaps && (*result.gaps)[row] != 0) {
                builder.append_missing();
            } else {
                builder.append_integer(result.scalar ? result.integer : (*result.integers)[row]);
            }
        }
        return builder.finish(ColumnKind::integer);
    }
    for (std::size_t row = 0; row < rows; ++row) {
        builder.append_real(result.scalar ? result.real : (*result.reals)[row]);  // not-a-number: missing
    }
    return builder.finish(ColumnKind::real);
}

}  // namespace loomtide::formula
