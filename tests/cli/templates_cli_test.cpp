/*
 * Drives the command-line tool end to end through run_cli, each test in its own TempDir with small
 * CSV inputs. Each run is judged on its exit status, its stderr text and, where relevant, its
 * stdout or the files it wrote. The runs here show 0 for success, 1 for a refused request or a
 * data problem such as a missing column, and 2 for an argument value the command does not accept.
 * Several tests reuse one run's output file as the next run's input, so the steps within a test
 * depend on their order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/temp_dir.h"

// End-to-end checks of the guided-task commands of loomtide-cli: arguments, statistics lines on
// stderr, refusals, and the split's files.
namespace loomtide {
namespace {

using namespace loomtide::testing;

// The two files list the same three columns in different orders, and CustomerID is the only one
// whose values can pair up the records.
TEST(TemplatesCli, CompareRecommendsAnIdentifierAndPrintsTheCounts) {
    TempDir dir;
    write_file(dir / "old.csv", "Name,CustomerID,City\nAnn,1,Oslo\nBob,2,Rome\n");
    write_file(dir / "new.csv", "CustomerID,Name,City\n2,Bob,Paris\n3,Cy,Lima\n");
    const CliRun run = run_cli(dir, {"compare", (dir / "old.csv").string(), (dir / "new.csv").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Traced by CustomerID: 1 is only in old.csv (removed), 3 is only in new.csv (added), and 2 is
    // in both but its City goes from Rome to Paris (changed), which gives one of each.
    EXPECT_EQ(run.err, "Compared by \"CustomerID\"\n1 added\n1 removed\n1 changed\n");
    EXPECT_NE(run.out.find("\"name\": \"New City\""), std::string::npos) << run.out;

    // --include removed limits stdout to the Removed section, and --key Name replaces the
    // recommended identifier with one the user names.
    const CliRun only = run_cli(dir, {"compare", (dir / "old.csv").string(), (dir / "new.csv").string(), "--include",
                                      "removed", "--key", "Name"});
    EXPECT_EQ(only.status, 0) << only.err;
    EXPECT_NE(only.out.find("\"Removed\""), std::string::npos);
    EXPECT_EQ(only.out.find("\"Added\""), std::string::npos);

    // other.csv shares no header with old.csv, so no column can pair the records and the command
    // refuses with status 1.
    write_file(dir / "other.csv", "Total\n1\n");
    const CliRun none = run_cli(dir, {"compare", (dir / "old.csv").string(), (dir / "other.csv").string()});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "These files have no common column to identify records.\n");

    // "moved" is not a section --include accepts. Status 2 keeps this argument error apart from
    // the data refusal above.
    const CliRun bad =
        run_cli(dir, {"compare", (dir / "old.csv").string(), (dir / "new.csv").string(), "--include", "moved"});
    EXPECT_EQ(bad.status, 2);
}

// The output path is one of the inputs, and --overwrite does not change the outcome: the run is
// refused and info.csv stays byte for byte the same.
TEST(TemplatesCli, ResultsNeverReplaceAnyInput) {
    TempDir dir;
    write_file(dir / "main.csv", "K,A\n1,x\n");
    write_file(dir / "info.csv", "K,B\n1,y\n");
    const std::string before = read_file(dir / "info.csv");
    const CliRun run = run_cli(dir, {"merge", (dir / "main.csv").string(), (dir / "info.csv").string(), "--output",
                                     (dir / "info.csv").string(), "--overwrite"});
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 can only match at the start, so this checks that stderr begins with
    // the sentence and allows more text after it.
    EXPECT_EQ(run.err.rfind("Loomtide never overwrites the original file.", 0), 0u) << run.err;
    EXPECT_EQ(read_file(dir / "info.csv"), before);

    // --columns B brings column B from info.csv onto main.csv's row with the same K, so the "y"
    // from info.csv must appear in out.csv.
    const CliRun merged = run_cli(dir, {"merge", (dir / "main.csv").string(), (dir / "info.csv").string(), "--columns",
                                        "B", "--output", (dir / "out.csv").string()});
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_NE(read_file(dir / "out.csv").find("y"), std::string::npos);
}

// The two files stack into all.csv, and --source adds a SourceFile column that records where each
// row came from. The later sales runs read all.csv, so this step must run first.
TEST(TemplatesCli, CombineAndSales) {
    TempDir dir;
    write_file(dir / "a.csv", "Region,Qty,Price\nNorth,2,5\n");
    write_file(dir / "b.csv", "Region,Qty,Price\nNorth,1,10\nSouth,3,1\n");
    const CliRun combined = run_cli(dir, {"combine", (dir / "a.csv").string(), (dir / "b.csv").string(), "--source",
                                          "--output", (dir / "all.csv").string()});
    EXPECT_EQ(combined.status, 0) << combined.err;
    EXPECT_NE(read_file(dir / "all.csv").find("SourceFile"), std::string::npos);

    // all.csv holds North twice and South once, so grouping by Region yields two groups.
    const CliRun sales = run_cli(
        dir, {"sales", (dir / "all.csv").string(), "--quantity", "Qty", "--price", "Price", "--group", "Region"});
    EXPECT_EQ(sales.status, 0) << sales.err;
    EXPECT_EQ(sales.err, "2 groups summarized\n");
    EXPECT_NE(sales.out.find("\"TotalRevenue\""), std::string::npos);

    // Saved as a workbook, the summary per group carries its revenue chart; the line totals none.
    const std::string chart_part = "xl/charts/chart1.xml";
    // An xlsx file is a zip archive whose entry names are stored as plain bytes, so a raw search
    // of the file for the chart part's path shows whether a chart was written.
    const CliRun grouped = run_cli(dir, {"sales", (dir / "all.csv").string(), "--quantity", "Qty", "--price", "Price",
                                         "--group", "Region", "--output", (dir / "grouped.xlsx").string()});
    EXPECT_EQ(grouped.status, 0) << grouped.err;
    EXPECT_NE(read_file(dir / "grouped.xlsx").find(chart_part), std::string::npos);
    const CliRun lines = run_cli(dir, {"sales", (dir / "all.csv").string(), "--quantity", "Qty", "--price", "Price",
                                       "--output", (dir / "lines.xlsx").string()});
    EXPECT_EQ(lines.status, 0) << lines.err;
    EXPECT_EQ(read_file(dir / "lines.xlsx").find(chart_part), std::string::npos);

    // a.csv has no "Units" column. The refusal quotes the name that was asked for.
    const CliRun missing = run_cli(dir, {"sales", (dir / "a.csv").string(), "--quantity", "Units", "--price", "Price"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("\"Units\""), std::string::npos);
}

// "France" and "france" are kept as separate groups, and the blank Country becomes its own group.
// That makes three files: the lowercase value is written as france_2.xlsx beside France.xlsx, and
// the blank one as Empty.xlsx.
TEST(TemplatesCli, SplitWritesOneWorkbookPerGroupAndReplacesNothingUnasked) {
    TempDir dir;
    write_file(dir / "orders.csv", "Country,Amount\nFrance,1\nfrance,2\n,3\nFrance,4\n");
    const auto folder = dir / "parts";
    const CliRun run =
        run_cli(dir, {"split", (dir / "orders.csv").string(), "--column", "Country", "--files", folder.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "3 files written\n");
    for (const char* name : {"France.xlsx", "france_2.xlsx", "Empty.xlsx"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    }
    // A second split refuses before writing anything; --overwrite replaces.
    std::filesystem::remove(folder / "Empty.xlsx");
    // Empty.xlsx is absent only until a run writes it, so its continued absence after the refusal
    // shows that the check on France.xlsx happens before any file is written.
    const CliRun again =
        run_cli(dir, {"split", (dir / "orders.csv").string(), "--column", "Country", "--files", folder.string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "\"France.xlsx\" already exists. Confirm replacement or choose another filename.\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "Empty.xlsx"));
    // The same request with --overwrite succeeds and replaces the existing files.
    EXPECT_EQ(run_cli(dir, {"split", (dir / "orders.csv").string(), "--column", "Country", "--files", folder.string(),
                            "--overwrite"})
                  .status,
              0);

    // --sheets puts the same three groups into one workbook as sheets instead of separate files.
    const CliRun sheets = run_cli(
        dir, {"split", (dir / "orders.csv").string(), "--column", "Country", "--sheets", (dir / "book.xlsx").string()});
    EXPECT_EQ(sheets.status, 0) << sheets.err;
    EXPECT_EQ(sheets.err, "3 sheets written\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "book.xlsx"));
}

}  // namespace
}  // namespace loomtide
