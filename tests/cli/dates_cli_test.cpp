/*
 * Checks, through the command-line tool, that dates written as text are read in the one order an
 * export consistently uses (day/month or month/day), both for keeping the latest row per key and
 * for sorting. The printed cells keep the file's own text. One helper runs a named automation from
 * the folder's automations.json. Another recovers the order in which chosen text cells appear in
 * the printed JSON. An export that mixes both orders falls back to text and reports the values it
 * could not read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using loomtide::testing::CliRun;
using loomtide::testing::run_cli;
using loomtide::testing::TempDir;
using loomtide::testing::write_file;
using Texts = std::vector<std::string>;

// Runs `loomtide-cli run` with an automation of the file's folder over one of its CSV files.
CliRun run(const TempDir& folder, const std::string& csv, const std::string& automation) {
    return run_cli(folder,
                   {"run", (folder / "automations.json").string(), (folder / csv).string(), "--name", automation});
}

// The text cells among `texts` in the order the printed result holds them.
Texts text_cells_in_order(const std::string& out, const Texts& texts) {
    // Only the first occurrence of each text is located, and texts absent from the output are
    // dropped rather than reported, so a removed row shows up as a shorter list.
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const auto& text : texts) {
        const std::size_t at = out.find("[\"text\", \"" + text + "\"]");
        if (at != std::string::npos) {
            found.emplace_back(at, text);
        }
    }
    // Pairs sort by position first, so the texts come out in the order the output prints them.
    std::sort(found.begin(), found.end());
    Texts order;
    for (const auto& [at, text] : found) {
        order.push_back(text);
    }
    return order;
}

const char* const AUTOMATIONS = R"([
  {"name": "Latest", "actions": [{"type": "keep_latest",
                                  "params": {"key": "Customer", "date_column": "Date", "most_recent": true}}]},
  {"name": "Sort", "actions": [{"type": "sort", "params": {"column": "Date", "ascending": true}}]}
])";

struct Export {
    const char* file;
    Texts dates;  // of Ann 15 March 2024, Bob 1 February 2024, Ann 2 April 2024, Bob 31 January 2023
    const char* order_line;
};

TEST(DatesAsWritten, KeepLatestAndSortReadEachExportInItsOwnOrderAndSaySo) {
    TempDir folder;
    write_file(folder / "automations.json", AUTOMATIONS);
    const std::vector<Export> exports = {
        {"day_first.csv",
         {"15/03/2024", "01/02/2024", "02/04/2024", "31/01/2023"},
         "Dates in \"Date\" read as day/month/year"},
        {"month_first.csv",
         {"03/15/2024", "02/01/2024", "04/02/2024", "01/31/2023"},
         "Dates in \"Date\" read as month/day/year"},
    };
    for (const auto& e : exports) {
        const Texts& d = e.dates;
        write_file(folder / e.file,
                   "Customer,Date\r\nAnn," + d[0] + "\r\nBob," + d[1] + "\r\nAnn," + d[2] + "\r\nBob," + d[3] + "\r\n");

        const CliRun latest = run(folder, e.file, "Latest");
        EXPECT_EQ(latest.status, 0) << latest.err;
        // The newest row per customer, newest first; the dates stay the text the file holds.
        EXPECT_EQ(text_cells_in_order(latest.out, d), (Texts{d[2], d[1]})) << e.file;
        EXPECT_EQ(latest.err, std::string("2 older duplicate records removed\n") + e.order_line + "\n");

        const CliRun sorted = run(folder, e.file, "Sort");
        EXPECT_EQ(sorted.status, 0) << sorted.err;
        // Ascending by date gives 31 January 2023, 1 February 2024, 15 March 2024, 2 April 2024,
        // which is d[3], d[1], d[0], d[2] in either export.
        EXPECT_EQ(text_cells_in_order(sorted.out, d), (Texts{d[3], d[1], d[0], d[2]})) << e.file;
        EXPECT_EQ(sorted.err, std::string("Sorted by Date ascending (as dates)\n") + e.order_line + "\n");
    }
}

TEST(DatesAsWritten, AnExportMixingBothOrdersReadsNoNumericDate) {
    TempDir folder;
    write_file(folder / "automations.json", AUTOMATIONS);
    write_file(folder / "mixed.csv", "Customer,Date\nAnn,15/03/2024\nAnn,03/16/2024\nBob,2 avril 2024\n");
    const CliRun latest = run(folder, "mixed.csv", "Latest");
    EXPECT_EQ(latest.status, 0) << latest.err;
    // Ann's two rows collapse to one and Bob's single row stays, so one duplicate is removed.
    EXPECT_EQ(text_cells_in_order(latest.out, {"15/03/2024", "03/16/2024", "2 avril 2024"}),
              (Texts{"2 avril 2024", "15/03/2024"}));
    EXPECT_EQ(latest.err, "1 older duplicate records removed\n2 values in \"Date\" could not be read as dates\n");
    // Sorted by text, as any column that does not read wholly as dates.
    const CliRun sorted = run(folder, "mixed.csv", "Sort");
    EXPECT_EQ(sorted.err, "Sorted by Date ascending\n");
    // Compared as text character by character, '0' comes before '1' and '1' before '2', which
    // gives 03/16/2024, then 15/03/2024, then 2 avril 2024.
    EXPECT_EQ(text_cells_in_order(sorted.out, {"15/03/2024", "03/16/2024", "2 avril 2024"}),
              (Texts{"03/16/2024", "15/03/2024", "2 avril 2024"}));
}

}  // namespace
}  // namespace loomtide
