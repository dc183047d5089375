#pragma once

#include <cstddef>
#include <string>

#include "core/table.h"

// A native bar chart drawn on a written sheet: the chart part, the drawing that places it and
// the relationships that tie sheet, drawing and chart together.
namespace loomtide {

/// A bar per row of the sheet's table: the category column's cell names the bar, the value
/// column's number gives its height. Both refer to the sheet's cells, so the chart follows
/// edits of them.
struct SheetChart {
    std::size_t category_column = 0;
    std::size_t value_column = 0;
    std::string title;
};

inline constexpr const char* CHART_PART = "xl/charts/chart1.xml";
inline constexpr const char* DRAWING_PART = "xl/drawings/drawing1.xml";
inline constexpr const char* DRAWING_RELATIONSHIPS_PART = "xl/drawings/_rels/drawing1.xml.rels";

/// The relationships part of the sheet numbered `sheet_number` that holds the drawing.
std::string sheet_relationships_part(std::size_t sheet_number);
/// The sheet's relationships: its drawing as rId1.
std::string sheet_relationships_xml();
/// The drawing: the chart at a fixed size, its top left corner in row 2, one empty column right
/// of the table's last.
std::string drawing_xml(std::size_t table_columns);
/// The drawing's relationships: the chart as rId1.
std::string drawing_relationships_xml();
/// The chart over the table's cells on the sheet `sheet_name`, with the cells' values cached
/// for readers that draw without computing.
std::string chart_xml(const SheetChart& chart, const Table& table, const std::string& sheet_name);

}  // namespace loomtide
