/*
 * Computes line totals, optional discounted totals and an optional per-group revenue summary for a
 * sales table. sales_summary adds Total from quantity and price, then NetTotal when a discount
 * column is named. With a grouping column it passes NetTotal, or Total when there is none, to
 * summarize. summarize counts orders, adds up revenue with a compensated sum and averages it per
 * group, in group_order order. ensure_output_size checks whichever table is returned.
 */
#include "templates/sales_summary.h"

#include <cmath>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/limits.h"
#include "templates/group_order.h"

namespace loomtide {

namespace {

const Column& required_column(const Table& table, const std::string& name) {
    const auto index = table.find(name);
    if (!index) {
        throw MissingColumnError(name, table.names());
    }
    return *table.column(*index);
}

// Replaces a column of that name where it stands, or appends it.
Table with_column_set(const Table& table, const std::string& name, ColumnPtr column) {
    if (const auto index = table.find(name)) {
        return table.with_column_replaced(*index, std::move(column));
    }
    return table.with_column_appended(name, std::move(column));
}

// Quantity times price; two whole numbers give a whole number unless the product overflows.
ColumnPtr line_totals(const Column& quantity, const Column& price) {
    const ColumnPtr q = numeric_reading(quantity);
    const ColumnPtr p = numeric_reading(price);
    ColumnBuilder out(q->size());
    for (std::size_t row = 0; row < q->size(); ++row) {
        if (q->is_missing(row) || p->is_missing(row)) {
            out.append_missing();
            continue;
        }
        std::int64_t product = 0;
        // Integer multiplication is tried first so exact whole totals stay whole; e.g. 3 times 4
        // gives the integer 12, while 3 times 2.5, or a product that overflows, falls back to a
        // real.
        if (q->cell_kind(row) == CellKind::integer && p->cell_kind(row) == CellKind::integer &&
            !__builtin_mul_overflow(q->integer_at(row), p->integer_at(row), &product)) {
            out.append_integer(product);
        } else {
            out.append_real(q->real_at(row) * p->real_at(row));
        }
    }
    return out.finish(ColumnKind::real);
}

// Total times (1 - discount / 100); a discount without a numeric reading takes nothing off.
ColumnPtr net_totals(const Column& totals, const Column& discount) {
    const ColumnPtr d = numeric_reading(discount);
    ColumnBuilder out(totals.size());
    for (std::size_t row = 0; row < totals.size(); ++row) {
        if (totals.is_missing(row)) {
            out.append_missing();
            continue;
        }
        // E.g. a total of 200 with a discount of 15 gives 200 × 0.85 = 170; a missing discount
        // keeps 200.
        const double percent = d->is_missing(row) ? 0.0 : d->real_at(row);
        out.append_real(totals.real_at(row) * (1.0 - percent / 100.0));
    }
    return out.finish(ColumnKind::real);
}

// A sum that keeps the low-order bits lost by plain addition (Neumaier).
struct Sum {
    double total = 0.0;
    double correction = 0.0;
    void add(double value) {
        const double next = total + value;
        // Rounding loses the bits of the operand with the smaller magnitude, so the error is
        // recovered from it; e.g. adding 1.0 to 1e16 leaves total at 1e16 and correction at 1.
        if (std::abs(total) >= std::abs(value)) {
            correction += (total - next) + value;
        } else {
            correction += (value - next) + total;
        }
        total = next;
    }
    double value() const { return total + correction; }
};

Table summarize(const Column& groups_column, const std::string& group_name, const Column& amounts_column) {
    const ColumnPtr amounts = numeric_reading(amounts_column);
    // Revenue is kept as whole numbers only when the numeric reading of the amounts is
    // integer-kind as a whole.
    const bool whole = amounts->kind() == ColumnKind::integer;
    const RowGroups groups = group_cells(groups_column);
    const std::vector<std::uint32_t> order = group_order(groups_column, groups);

    // orders counts every row of a group, while counted counts only rows that have an amount; the
    // average divides by counted, so missing amounts neither add to it nor dilute it.
    std::vector<std::int64_t> orders(groups.group_count(), 0);
    std::vector<std::int64_t> counted(groups.group_count(), 0);
    std::vector<std::int64_t> whole_sums(groups.group_count(), 0);
    std::vector<Sum> sums(groups.group_count());
    bool overflow = false;
    for (std::size_t row = 0; row < groups.group_of_row.size(); ++row) {
        const std::uint32_t group = groups.group_of_row[row];
        ++orders[group];
        if (amounts->is_missing(row)) {
            continue;
        }
        ++counted[group];
        sums[group].add(amounts->real_at(row));
        if (whole) {
            overflow |= __builtin_add_overflow(whole_sums[group], amounts->integer_at(row), &whole_sums[group]);
        }
    }

    RowIndices first_rows;
    first_rows.reserve(order.size());
    ColumnBuilder order_counts(order.size());
    ColumnBuilder revenue(order.size());
    ColumnBuilder average(order.size());
    for (std::uint32_t group : order) {
        first_rows.push_back(groups.first_row_of_group[group]);
        order_counts.append_integer(orders[group]);
        // After any overflow in any group, every group's revenue comes from its compensated real
        // sum instead of its integer sum.
        if (whole && !overflow) {
            revenue.append_integer(whole_sums[group]);
        } else {
            revenue.append_real(sums[group].value());
        }
        // A group whose amounts are all missing gets a missing average instead of a division by
        // zero.
        if (counted[group] == 0) {
            average.append_missing();
        } else {
            average.append_real(sums[group].value() / static_cast<double>(counted[group]));
        }
    }
    // The group cells come from each group's first row, in the same order as the counts.
    return Table({group_name, "Orders", "TotalRevenue", "AverageOrderValue"},
                 {groups_column.gather(first_rows), order_counts.finish(ColumnKind::integer),
                  revenue.finish(whole ? ColumnKind::integer : ColumnKind::real), average.finish(ColumnKind::real)});
}

}  // namespace

Table sales_summary(const Table& table, const std::string& quantity, const std::string& price,
                    const std::string& discount, const std::string& group_by) {
    const Column& quantities = required_column(table, quantity);
    const Column& prices = required_column(table, price);
    Table result = with_column_set(table, "Total", line_totals(quantities, prices));
    if (!discount.empty()) {
        // The discount is looked up in result, so a discount column named Total would read the new
        // line totals.
        const Column& discounts = required_column(result, discount);
        const ColumnPtr totals = result.column(*result.find("Total"));
        result = with_column_set(result, "NetTotal", net_totals(*totals, discounts));
    }
    if (group_by.empty()) {
        ensure_output_size(result);
        return result;
    }
    const Column& groups_column = required_column(result, group_by);
    const auto net = result.find("NetTotal");
    // NetTotal takes precedence, so with a discount the summary reports revenue after the
    // discount.
    const Column& amounts = *result.column(net ? *net : *result.find("Total"));
    Table summary = summarize(groups_column, group_by, amounts);
    ensure_output_size(summary);
    return summary;
}

}  // namespace loomtide
