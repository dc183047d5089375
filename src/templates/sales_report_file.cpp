/*
 * Decides whether a sales report gets a revenue chart, then saves it through save_table. The chart
 * is attached only when the report has exactly the four summary columns, with the grouping column
 * first and TotalRevenue third. If any check fails, or there is no report, save_table gets no
 * chart.
 */
#include "templates/sales_report_file.h"

#include "file_io/export.h"

namespace loomtide {

namespace {

// The summary's columns: the group, "Orders", "TotalRevenue", "AverageOrderValue".
constexpr std::size_t GROUP_COLUMN = 0;
constexpr std::size_t REVENUE_COLUMN = 2;
constexpr std::size_t SUMMARY_COLUMNS = 4;
constexpr const char* REVENUE = "TotalRevenue";

}  // namespace

std::optional<SheetChart> sales_report_chart(const Table& report, const std::string& group_by) {
    if (group_by.empty() || report.column_count() != SUMMARY_COLUMNS || report.name(GROUP_COLUMN) != group_by ||
        report.name(REVENUE_COLUMN) != REVENUE) {
        return std::nullopt;
    }
    return SheetChart{GROUP_COLUMN, REVENUE_COLUMN, REVENUE};
}

std::int64_t save_sales_report(const std::optional<Table>& report, const std::string& group_by,
                               const std::filesystem::path& target, const std::optional<std::filesystem::path>& source,
                               bool overwrite) {
    // With no report there is no chart, and save_table still receives the empty optional.
    const std::optional<SheetChart> chart = report ? sales_report_chart(*report, group_by) : std::nullopt;
    return save_table(report, target, source, overwrite, chart);
}

}  // namespace loomtide
