#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/table.h"
#include "file_io/xlsx_chart.h"

// Saving a sales report: a summary per group goes into a workbook with a bar chart of its
// revenue per group beside it.
namespace loomtide {

/// The chart of a sales summary per `group_by` value: "TotalRevenue" per group, titled
/// "TotalRevenue". None for a report without a grouping column, whose rows are line totals.
std::optional<SheetChart> sales_report_chart(const Table& report, const std::string& group_by);

/// Saves a sales report as save_table does; a summary per `group_by` value saved as .xlsx
/// carries its chart. Returns the number of protected cells. Raises FileReadError.
std::int64_t save_sales_report(const std::optional<Table>& report, const std::string& group_by,
                               const std::filesystem::path& target,
                               const std::optional<std::filesystem::path>& source = std::nullopt,
                               bool overwrite = false);

}  // namespace loomtide
