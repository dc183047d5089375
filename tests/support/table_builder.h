#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/cell.h"
#include "core/table.h"

namespace loomtide::testing {

/// A cell written briefly in a test: M for missing, I(3), R(2.5), B(true), T("x"), D(2024,3,31).
inline Cell M() {
    return Cell();
}
inline Cell I(std::int64_t v) {
    return Cell::integer(v);
}
inline Cell R(double v) {
    return Cell::real(v);
}
inline Cell B(bool v) {
    return Cell::boolean(v);
}
inline Cell T(std::string v) {
    return Cell::text(std::move(v));
}
Cell D(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int micro = 0);

/// A column from cells; its kind is settled like every other column's.
ColumnPtr make_column(const std::vector<Cell>& cells);

/// A table from named columns of cells: make_table({{"A", {I(1), I(2)}}, {"B", {T("x"), M()}}}).
Table make_table(const std::vector<std::pair<std::string, std::vector<Cell>>>& columns);

/// The same table with each distinct text of a column stored once in the column's pool, the way
/// reading stores repeated values; steps may then work once per stored text instead of per row.
Table with_texts_stored_once(const Table& table);

/// Every cell of a column as "kind:text form", a missing cell as "-".
std::vector<std::string> kinded_cells(const Table& table, std::size_t column);

/// Every cell of a column as owning cells, to compare with EXPECT_EQ-friendly text forms.
std::vector<std::string> column_texts(const Table& table, const std::string& name);

}  // namespace loomtide::testing
