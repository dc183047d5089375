#pragma once

#include <string_view>

#include "core/table.h"

// Evaluation of a calculated column's formula over a table (the language is in core/formula_syntax.h).
namespace loomtide::formula {

/// The formula's values for every row of `table`, computed a whole column per operator over the
/// numeric readings of the referenced columns. A formula without column references fills every
/// row with its one number. Integer results give an integer column; division, reals or missing
/// values give a real column. Integer arithmetic that would leave 64 bits is carried out in reals.
///
/// Raises, in this order: MissingColumnError for the first bracketed name the table lacks;
/// WorkflowError "This calculation is not valid. Check the formula and column names." for a formula
/// that is not well formed or nested too deeply; "This formula is too complex to evaluate safely.";
/// "The formula can only use columns, numbers, +, -, ×, ÷ and parentheses." for the first element
/// outside the language; the not-valid message again for a division by zero of constants; and
/// "This calculation produced an infinite value. Check for division by zero.".
ColumnPtr evaluate_formula(const Table& table, std::string_view formula);

}  // namespace loomtide::formula
