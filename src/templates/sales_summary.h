#pragma once

#include <string>

#include "core/table.h"

namespace loomtide {

/// Adds "Total" (quantity times price) and, given a discount column in percent, "NetTotal" to
/// the table. With a grouping column, returns instead one row per group value: "Orders",
/// "TotalRevenue" and "AverageOrderValue" over NetTotal when present, else Total.
/// Empty discount or group_by names mean none.
Table sales_summary(const Table& table, const std::string& quantity, const std::string& price,
                    const std::string& discount = "", const std::string& group_by = "");

}  // namespace loomtide
