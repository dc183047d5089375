/*
 * Runs loomtide::keep_latest with the key, date column and direction from the settings, then
 * reports how many rows it dropped together with its date statistics.
 */
#include "engine/actions/keep_latest.h"

#include <cstdint>

#include "core/format.h"
#include "engine/common.h"
#include "engine/keep_latest.h"

namespace loomtide::actions::keep_latest {

// most_recent defaults to true, so without the setting the newest row per key is kept.
StepOutcome apply(const Table& table, const SettingValue& params) {
    LatestRecords result =
        loomtide::keep_latest(table, setting_text(params, "key"), setting_text(params, "date_column"),
                              setting_flag(params, "most_recent", true));
    const auto removed = static_cast<std::int64_t>(table.row_count() - result.table.row_count());
    return {std::move(result.table), group_thousands(removed) + " older duplicate records removed",
            std::move(result.date_statistics)};
}

}  // namespace loomtide::actions::keep_latest
