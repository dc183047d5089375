#pragma once

#include <string>
#include <vector>

#include "core/table.h"

namespace loomtide {

/// The rows keep_latest keeps, and the lines that say what its date reading decided, to follow
/// the step's own statistics line.
struct LatestRecords {
    Table table;
    std::vector<std::string> date_statistics;
};

/// One row per distinct value of `key` (cell equality; all missing keys are one value): the row
/// with the newest date reading of `date_column` when `most_recent`, else the oldest; of rows
/// with the same date the first in table order. The result is in date order (newest or oldest
/// first), followed by the keys that have no readable date, with the input's columns.
/// MissingColumnError for a missing key or date column (key first); WorkflowError when the date
/// column holds no readable date at all, also when the table has no rows.
LatestRecords keep_latest(const Table& table, const std::string& key, const std::string& date_column, bool most_recent);

}  // namespace loomtide
