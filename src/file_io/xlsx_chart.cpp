/*
 * Writes the XML parts that put one clustered column chart beside a table. These are the sheet's
 * relationship to a drawing, the drawing that anchors a chart frame right of the table, the
 * drawing's relationship to the chart, and the chart itself. The chart's single series takes
 * category text and numeric values from two table columns. Each carries both a formula range into
 * the sheet and a cache of the values, so the chart can be drawn from the cached points. Drawing
 * and chart targets are fixed as drawing1.xml and chart1.xml.
 */
#include "file_io/xlsx_chart.h"

#include <cmath>

#include "core/cell_ops.h"
#include "file_io/xlsx_cell_refs.h"

namespace loomtide {

namespace {

constexpr std::string_view XML_HEAD = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// 480 by 288 pixels, in the drawing's units of 9,525 per pixel.
constexpr long CHART_WIDTH = 480L * 9525;
// These come to 4,572,000 by 2,743,200 units.
constexpr long CHART_HEIGHT = 288L * 9525;
// The two axes name each other by these numbers.
constexpr const char* CATEGORY_AXIS = "500000001";
constexpr const char* VALUE_AXIS = "500000002";
// Colours are given outright: "automatic" ones come from a theme part, which the workbook has
// not, and some readers then draw the bars and lines in no colour at all.
constexpr const char* BAR_FILL = "<c:spPr><a:solidFill><a:srgbClr val=\"6F66D9\"/></a:solidFill></c:spPr>";
constexpr const char* AXIS_LINE =
    "<c:spPr><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"BFBFBF\"/></a:solidFill></a:ln></c:spPr>";
// Marks outside the axis at its labels only; left out, the format asks for crossed marks.
constexpr const char* TICKS = "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/>";
constexpr const char* GRID_LINE =
    "<c:majorGridlines><c:spPr><a:ln w=\"6350\"><a:solidFill><a:srgbClr val=\"E0E0E0\"/></a:solidFill></a:ln>"
    "</c:spPr></c:majorGridlines>";

// A range of one column's cells from row 2 to the last row, as an absolute reference.
std::string column_range(const std::string& sheet, std::size_t column, std::size_t rows) {
    // Row 1 holds the headers, so data runs from row 2 to rows+1. For example, sheet "Sales",
    // column 1 and 10 rows give 'Sales'!$B$2:$B$11.
    const std::string letters = column_letters(column);
    return sheet_reference_prefix(sheet) + "$" + letters + "$2:$" + letters + "$" + std::to_string(rows + 1);
}

// What both axes hold: their number, scaling and place, the value axis's grid lines, the number
// format, the marks, the line and the axis they cross at its zero.
void append_axis(std::string& out, const char* own, const char* crossed, const char* position, bool grid) {
    // The elements go out in this fixed order because the chart schema reads them as a sequence.
    out += "<c:axId val=\"";
    out += own;
    out += "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"";
    out += position;
    out += "\"/>";
    // Only the value axis asks for grid lines.
    if (grid) {
        out += GRID_LINE;
    }
    out += "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>";
    out += TICKS;
    out += "<c:tickLblPos val=\"nextTo\"/>";
    out += AXIS_LINE;
    out += "<c:crossAx val=\"";
    out += crossed;
    out += "\"/><c:crosses val=\"autoZero\"/>";
}

void append_point(std::string& out, std::size_t index, std::string_view value) {
    // idx is the table row, so points that are skipped leave a gap at their own place rather than
    // shifting later points.
    out += "<c:pt idx=\"" + std::to_string(index) + "\"><c:v>";
    append_escaped_xml(out, value);
    out += "</c:v></c:pt>";
}

}  // namespace

std::string sheet_relationships_part(std::size_t sheet_number) {
    // For example, sheet 1 gives xl/worksheets/_rels/sheet1.xml.rels.
    return "xl/worksheets/_rels/sheet" + std::to_string(sheet_number) + ".xml.rels";
}

std::string sheet_relationships_xml() {
    std::string out(XML_HEAD);
    out +=
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing\" "
        "Target=\"../drawings/drawing1.xml\"/></Relationships>";
    return out;
}

std::string drawing_relationships_xml() {
    std::string out(XML_HEAD);
    out +=
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart\" "
        "Target=\"../charts/chart1.xml\"/></Relationships>";
    return out;
}

std::string drawing_xml(std::size_t table_columns) {
    std::string out(XML_HEAD);
    out +=
        "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:oneCellAnchor><xdr:from><xdr:col>";
    // Anchor columns count from 0, so this leaves one empty column after the table. For example, 3
    // columns (A to C) place the chart at E, with D empty. Row 1 is the sheet's second row.
    out += std::to_string(table_columns + 1);
    out += "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>";
    // A one-cell anchor takes its size from this extent, so the frame's own transform below can
    // stay at zero.
    out += "<xdr:ext cx=\"" + std::to_string(CHART_WIDTH) + "\" cy=\"" + std::to_string(CHART_HEIGHT) + "\"/>";
    out +=
        "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
        "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
        "</xdr:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
        "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rId1\"/>"
        "</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>";
    return out;
}

std::string chart_xml(const SheetChart& chart, const Table& table, const std::string& sheet_name) {
    const std::size_t rows = table.row_count();
    std::string out(XML_HEAD);
    out +=
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<c:roundedCorners val=\"0\"/><c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>";
    append_escaped_xml(out, chart.title);
    out +=
        "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>"
        "<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"
        "<c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:strRef><c:f>";
    const std::string value_letters = column_letters(chart.value_column);
    // The series name refers to the header cell in row 1. The whole reference is escaped, since a
    // sheet name may hold & or an apostrophe.
    append_escaped_xml(out, sheet_reference_prefix(sheet_name) + "$" + value_letters + "$1");
    out += "</c:f><c:strCache><c:ptCount val=\"1\"/>";
    append_point(out, 0, table.name(chart.value_column));
    out += "</c:strCache></c:strRef></c:tx>";
    out += BAR_FILL;
    out += "<c:invertIfNegative val=\"0\"/><c:cat><c:strRef><c:f>";
    append_escaped_xml(out, column_range(sheet_name, chart.category_column, rows));
    // The count is every row, although missing cells write no point below.
    out += "</c:f><c:strCache><c:ptCount val=\"" + std::to_string(rows) + "\"/>";
    const Column& categories = *table.column(chart.category_column);
    for (std::size_t row = 0; row < rows; ++row) {
        // A missing category gets no point, so its slot stays empty in the cache.
        if (!categories.cell(row).is_missing()) {
            append_point(out, row, text_form(categories.cell(row)));
        }
    }
    out += "</c:strCache></c:strRef></c:cat><c:val><c:numRef><c:f>";
    append_escaped_xml(out, column_range(sheet_name, chart.value_column, rows));
    out += "</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" + std::to_string(rows) + "\"/>";
    const Column& values = *table.column(chart.value_column);
    for (std::size_t row = 0; row < rows; ++row) {
        const CellRef cell = values.cell(row);
        // Only finite numbers become points. Text, missing, NaN or infinite values leave a slot
        // empty, which the chart draws as a gap (dispBlanksAs below).
        if (cell.is_number() && std::isfinite(cell.as_number())) {
            append_point(out, row, text_form(cell));
        }
    }
    // The two axId values tie the bar chart to the category and value axes defined after it.
    out += "</c:numCache></c:numRef></c:val></c:ser><c:gapWidth val=\"80\"/><c:axId val=\"";
    out += CATEGORY_AXIS;
    out += "\"/><c:axId val=\"";
    out += VALUE_AXIS;
    out += "\"/></c:barChart><c:catAx>";
    // The category axis runs along the bottom with no grid; the value axis sits at the left with
    // grid lines.
    append_axis(out, CATEGORY_AXIS, VALUE_AXIS, "b", false);
    out += "<c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/></c:catAx><c:valAx>";
    append_axis(out, VALUE_AXIS, CATEGORY_AXIS, "l", true);
    out +=
        "<c:crossBetween val=\"between\"/></c:valAx></c:plotArea>"
        "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart></c:chartSpace>";
    return out;
}

}  // namespace loomtide
