// A calculated column's formula: the definition check, then evaluation over a small table whose
// cells reach the edges of every kind (missing cells, the largest integers, infinity, texts that
// read as numbers and texts that do not).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/errors.h"
#include "core/formula_syntax.h"
#include "core/table.h"
#include "engine/formula.h"

namespace {

const loomtide::Table& table() {
    static const loomtide::Table made = [] {
        using Limits = std::numeric_limits<std::int64_t>;
        loomtide::ColumnBuilder price;
        loomtide::ColumnBuilder quantity;
        loomtide::ColumnBuilder name;
        loomtide::ColumnBuilder unit;
        for (const double value : {2.5, 0.0, -1e308, std::numeric_limits<double>::infinity(), 1e-320}) {
            price.append_real(value);
        }
        for (const std::int64_t value :
             {std::int64_t{3}, Limits::max(), Limits::min(), std::int64_t{0}, std::int64_t{-1}}) {
            quantity.append_integer(value);
        }
        for (const char* text : {"12", " 3.5 ", "abc", "1e3", ""}) {
            name.append_text(text);
        }
        unit.append_missing();
        unit.append_integer(7);
        unit.append_real(0.5);
        unit.append_missing();
        unit.append_integer(-2);
        return loomtide::Table({"Price", "Quantity", "Name", "Unit Price"},
                               {price.finish(), quantity.finish(), name.finish(), unit.finish()});
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view formula(reinterpret_cast<const char*>(data), size);
    (void)loomtide::formula::parse_formula(formula);
    (void)loomtide::formula::bracketed_names(formula);
    try {
        loomtide::_validate_formula_setting(formula);
    } catch (const loomtide::WorkflowError&) {
    }
    try {
        const auto column = loomtide::formula::evaluate_formula(table(), formula);
        if (column->size() != table().row_count()) {
            __builtin_trap();  // a column of the wrong length would corrupt the table it joins
        }
    } catch (const loomtide::LoomtideError&) {
        // Refused with one of the messages for the user.
    }
    return 0;
}
