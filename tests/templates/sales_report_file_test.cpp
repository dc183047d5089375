// A sales summary per group saved as a workbook carries a native bar chart of its revenue per
// group over the sheet's cells (checked with openpyxl and the archive's parts); the report
// without groups, and every CSV, is saved as any table is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_io/export.h"
#include "file_io/reading.h"
#include "support/python_script.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"
#include "templates/sales_report_file.h"
#include "templates/sales_summary.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
namespace fs = std::filesystem;

// The archive's chart and drawing parts; then, as openpyxl reads the sheet, each chart's kind,
// title, series count and the references of its one series.
constexpr const char* CHART_SCRIPT = R"py(import sys, zipfile, openpyxl
with zipfile.ZipFile(sys.argv[1]) as archive:
    print("parts:" + ", ".join(sorted(n for n in archive.namelist() if "chart" in n or "drawing" in n)))
sheet = openpyxl.load_workbook(sys.argv[1]).active
for chart in sheet._charts:
    title = "".join(run.t for p in chart.title.tx.rich.p for run in (p.r or []))
    series = chart.series[0]
    print("chart:" + chart.tagname + " " + chart.type + " title=" + title + " series=" + str(len(chart.series)))
    print("name:" + series.tx.strRef.f)
    print("categories:" + series.cat.strRef.f)
    print("values:" + series.val.numRef.f)
    print("anchor:" + str(chart.anchor._from.col) + "," + str(chart.anchor._from.row))
)py";

Table orders() {
    return make_table({{"Region", {T("North"), T("South"), T("North"), T("East"), M()}},
                       {"Qty", {I(2), I(1), I(3), I(5), I(1)}},
                       {"Price", {R(10.0), R(4.5), R(10.0), R(2.0), R(1.0)}}});
}

TEST(SalesReportFile, GroupedSummaryCarriesABarChartOverItsCells) {
    TempDir dir;
    const Table summary = sales_summary(orders(), "Qty", "Price", "", "Region");
    save_sales_report(summary, "Region", dir / "report.xlsx");
    EXPECT_EQ(run_python_script(CHART_SCRIPT, dir / "report.xlsx", dir),
              "parts:xl/charts/chart1.xml, xl/drawings/_rels/drawing1.xml.rels, xl/drawings/drawing1.xml\n"
              "chart:barChart col title=TotalRevenue series=1\n"
              "name:'Sheet1'!$C$1\n"
              "categories:'Sheet1'!$A$2:$A$5\n"
              "values:'Sheet1'!$C$2:$C$5\n"
              "anchor:5,1\n");  // row 2, one empty column right of the four columns
    const Table back = read_table(dir / "report.xlsx");
    EXPECT_EQ(back.names(), summary.names());
    for (std::size_t c = 0; c < summary.column_count(); ++c) {
        EXPECT_EQ(kinded_cells(back, c), kinded_cells(summary, c)) << summary.name(c);
    }
}

TEST(SalesReportFile, OnlyAGroupedSummaryInAWorkbookHasAChart) {
    TempDir dir;
    const Table lines = sales_summary(orders(), "Qty", "Price");
    const Table summary = sales_summary(orders(), "Qty", "Price", "", "Region");
    const Table no_groups =
        sales_summary(make_table({{"Region", {}}, {"Qty", {}}, {"Price", {}}}), "Qty", "Price", "", "Region");
    struct Case {
        const char* what;
        Table report;
        std::string group_by;
    };
    const std::vector<Case> cases = {
        {"line totals", lines, ""},
        {"a table that is not the summary", lines, "Region"},
        {"a summary without groups has no cells to chart", no_groups, "Region"},
    };
    for (const auto& c : cases) {
        save_sales_report(c.report, c.group_by, dir / "report.xlsx", std::nullopt, true);
        EXPECT_EQ(run_python_script(CHART_SCRIPT, dir / "report.xlsx", dir), "parts:\n") << c.what;
    }
    // A CSV file is the table alone, byte for byte what any table gives.
    save_sales_report(summary, "Region", dir / "report.csv");
    save_table(summary, dir / "plain.csv");
    EXPECT_EQ(read_file(dir / "report.csv"), read_file(dir / "plain.csv"));
}

}  // namespace
}  // namespace loomtide
