/*
 * Drives the command-line tool as a separate process and checks its printed JSON, its statistics
 * and messages on standard error, its exit status and what it leaves on disk. The cli helper
 * captures standard output through a pipe and standard error through a file in the test folder,
 * then reports the exit code. The tests cover running a named automation, integer columns with
 * gaps, failure messages and statuses, filling an all-missing column, matching a renamed column
 * with --map, writing a mapping back with --update (including two concurrent updates), and the
 * findings command.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/workflow_store.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using loomtide::testing::read_file;
using loomtide::testing::TempDir;
using loomtide::testing::write_file;

// The exit code as WEXITSTATUS returns it (1, not the raw 1 << 8 that std::system gives), plus the
// captured standard output and standard error.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs loomtide-cli with arguments that hold no quote characters.
Outcome cli(const TempDir& folder, const std::string& arguments) {
    const auto err_path = folder / "stderr.txt";
    // Only the tool's path is quoted; the arguments reach the shell as they are.
    const std::string command =
        std::string("'") + LOOMTIDE_CLI_PATH + "' " + arguments + " 2>'" + err_path.string() + "'";
    Outcome outcome{-1, "", ""};
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        outcome.out.append(buffer, got);
    }
    outcome.status = WEXITSTATUS(pclose(pipe));
    // Standard error is read after pclose, once the process has ended and its file is complete.
    outcome.err = read_file(err_path);
    return outcome;
}

// Three automations: Sort reads Qty, Clean reads Country, and Missing deletes City, a column that
// none of these tests' input files has.
const char* const AUTOMATIONS = R"([
  {"name": "Sort", "actions": [{"type": "sort", "params": {"column": "Qty", "ascending": false}}]},
  {"name": "Clean", "actions": [{"type": "remove_empty_rows"},
                                {"type": "filter", "params": {"column": "Country", "condition": "equals", "value": "FRANCE"}}]},
  {"name": "Missing", "actions": [{"type": "delete_column", "params": {"column": "City"}}]}
])";

TEST(RunCommand, RunsTheNamedAutomationAndPrintsTheResultAndItsStatistics) {
    TempDir folder;
    write_file(folder / "automations.json", AUTOMATIONS);
    // Clean drops the all-empty row and keeps both France spellings, because the filter value
    // FRANCE matches them despite case and a trailing space; it excludes only Spain, and the kept
    // cells print as written.
    write_file(folder / "orders.csv", "Country,Qty\nfrance,2\n,\nSpain,1\nFrance ,3\n");
    const auto clean = cli(folder, "run " + (folder / "automations.json").string() + " " +
                                       (folder / "orders.csv").string() + " --name Clean");
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(
        clean.out,
        "{\"columns\": [{\"name\": \"Country\", \"kind\": \"text\"}, {\"name\": \"Qty\", \"kind\": \"integer\"}], "
        "\"rows\": [[[\"text\", \"france\"], [\"integer\", \"2\"]], [[\"text\", \"France \"], [\"integer\", "
        "\"3\"]]]}\n");
    EXPECT_EQ(clean.err, "1 empty rows removed\n1 rows excluded by filters\n");
}

TEST(InspectCommand, WholeNumbersWithGapsAreAnIntegerColumn) {
    TempDir folder;
    // The row of empty cells and the NA in Quantity print as null, yet OrderID and Quantity stay
    // integer columns.
    write_file(folder / "orders.csv", "OrderID,Quantity,Price\n10259,4,2.5\n,,\n10260,NA,3.0\n");
    const auto inspected = cli(folder, "inspect " + (folder / "orders.csv").string());
    EXPECT_EQ(inspected.status, 0) << inspected.err;
    EXPECT_EQ(inspected.out,
              "{\"columns\": [{\"name\": \"OrderID\", \"kind\": \"integer\"}, "
              "{\"name\": \"Quantity\", \"kind\": \"integer\"}, {\"name\": \"Price\", \"kind\": \"real\"}], "
              "\"rows\": [[[\"integer\", \"10259\"], [\"integer\", \"4\"], [\"real\", \"2.5\"]], [null, null, null], "
              "[[\"integer\", \"10260\"], null, [\"real\", \"3.0\"]]]}\n");
}

TEST(RunCommand, FailuresGiveTheirMessageAndStatusOne) {
    TempDir folder;
    write_file(folder / "automations.json", AUTOMATIONS);
    write_file(folder / "one.json", R"({"name": "Only", "actions": [{"type": "sort", "params": {"column": "Qty"}}]})");
    write_file(folder / "broken.json", "[{");
    // 2 MB of lists nested a million deep, just under the size limit.
    write_file(folder / "deep.json", R"({"name": "Deep", "actions": [{"type": "sort", "params": )" +
                                         std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}]}");
    write_file(folder / "orders.csv", "Country,Qty\nfrance,2\n");
    const std::string input = " " + (folder / "orders.csv").string();

    // Missing fails at the column check: status 1, the absent column named, the file's columns
    // listed, and nothing printed.
    const auto missing = cli(folder, "run " + (folder / "automations.json").string() + input + " --name Missing");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "This workflow requires the column \"City\", but it was not found in this file.\n\n"
              "Available columns:\nCountry\nQty\n");
    EXPECT_EQ(missing.out, "");

    // The automation file passes the checks of the automation store, with its one message.
    write_file(folder / "bom.json", "\xEF\xBB\xBF" + read_file(folder / "one.json"));
    write_file(folder / "unknown.json", R"([{"name": "Pivot", "actions": [{"type": "pivot", "params": {}}]}])");
    // Invalid JSON, a leading UTF-8 byte-order mark, an unknown action type, a file that does not
    // exist and the deeply nested file all end in the same message and status 1.
    for (const char* name : {"broken.json", "bom.json", "unknown.json", "absent.json", "deep.json"}) {
        const auto broken = cli(folder, "run " + (folder / name).string() + input);
        EXPECT_EQ(broken.status, 1) << name;
        EXPECT_EQ(broken.err, "Saved workflows could not be loaded. The workflow file may be damaged.\n") << name;
    }

    // A single stored object needs no --name; several do.
    EXPECT_EQ(cli(folder, "run " + (folder / "one.json").string() + input).status, 0);
    // Three stored automations without --name is a usage error, which gives status 2.
    EXPECT_EQ(cli(folder, "run " + (folder / "automations.json").string() + input).status, 2);
}

TEST(RunCommand, FillingAColumnOfOnlyMissingCellsWithANumberKeepsItReal) {
    TempDir folder;
    write_file(folder / "fill.json",
               R"({"name": "Fill", "actions": [{"type": "fill_empty", "params": {"column": "v", "value": 0}}]})");
    write_file(folder / "in.csv", "k,v\na,\nb,\n");
    const auto filled = cli(folder, "run " + (folder / "fill.json").string() + " " + (folder / "in.csv").string() +
                                        " --output " + (folder / "out.csv").string());
    EXPECT_EQ(filled.status, 0) << filled.err;
    // The saved CSV starts with a UTF-8 byte-order mark, and the filled zeros are written as 0.0
    // because the column stays real.
    EXPECT_EQ(read_file(folder / "out.csv"), "\xEF\xBB\xBFk,v\na,0.0\nb,0.0\n");
}

// The starter automation over a generated orders export, once as it was and once with its
// Country column renamed to Land: refused without a mapping, the same result with one.
TEST(RunCommand, MapsARenamedColumnAndGivesTheOriginalResult) {
    TempDir folder;
    const auto original = folder / "orders.csv";
    const auto renamed = folder / "orders_land.csv";
    const std::string generate = std::string(LOOMTIDE_PYTHON) + " " + LOOMTIDE_SCRIPTS_DIR +
                                 "/../bench/generate_orders.py --rows 3000 --format csv --out " + original.string();
    ASSERT_EQ(std::system(generate.c_str()), 0);
    std::string orders = read_file(original);
    // Only the header's Country is renamed: the assertion below requires the first match to come
    // before the first newline, and replace swaps its seven characters for Land.
    const std::size_t header_end = orders.find('\n');
    const std::size_t country = orders.find("Country");
    ASSERT_LT(country, header_end);
    write_file(renamed, orders.replace(country, 7, "Land"));
    write_file(folder / "starter.json", workflows_json_text({starter_workflow()}));
    const std::string automation = "run " + (folder / "starter.json").string() + " ";

    const auto expected = cli(folder, automation + original.string());
    ASSERT_EQ(expected.status, 0) << expected.err;
    const auto refused = cli(folder, automation + renamed.string());
    EXPECT_EQ(refused.status, 1);
    // Only the text before the column list is compared, since that list depends on the generated
    // header.
    EXPECT_EQ(refused.err.substr(0, refused.err.find("Available columns:")),
              "This workflow requires the column \"Country\", but it was not found in this file.\n\n");
    EXPECT_EQ(refused.out, "");

    auto mapped = cli(folder, automation + renamed.string() + " --map Country=Land");
    ASSERT_EQ(mapped.status, 0) << mapped.err;
    EXPECT_EQ(mapped.err, expected.err) << "the statistics lines differ";
    const std::string land = R"({"name": "Land", "kind")";
    ASSERT_NE(mapped.out.find(land), std::string::npos);
    // The mapped output names the column Land; renaming it back must make it equal to the unmapped
    // output.
    mapped.out.replace(mapped.out.find(land), land.size(), R"({"name": "Country", "kind")");
    EXPECT_EQ(mapped.out, expected.out);
    EXPECT_EQ(read_file(folder / "starter.json"), workflows_json_text({starter_workflow()}))
        << "a run without --update changed the automation";
}

TEST(RunCommand, UpdateWritesTheMatchedAutomationBackInPlace) {
    TempDir folder;
    write_file(folder / "automations.json", AUTOMATIONS);
    write_file(folder / "orders.csv", "Land,Pieces\nFRANCE,2\nSpain,1\n");
    write_file(folder / "taken.csv", "kept\n");
    const std::string clean =
        "run " + (folder / "automations.json").string() + " " + (folder / "orders.csv").string() + " --name Clean";
    const std::string taken = " --output " + (folder / "taken.csv").string();

    // Refused before anything runs or is written: a column the automation does not read, a
    // target the file lacks, a malformed or repeated mapping, --update without a mapping; and a
    // run whose result cannot be saved (the output exists) does not update the automation.
    struct Refusal {
        std::string options;
        // The exit code: 1 for a refused run, 2 for malformed command-line options.
        int status;
        // Null where the message is not compared.
        const char* message;
    } refusals[] = {
        {" --map Country=Land --update" + taken, 1, nullptr},
        {" --map Region=Land --update", 1,
         "This automation does not use a column named \"Region\", so it cannot be matched to another column.\n"},
        {" --map Country=Lnd --update", 1,
         "This workflow requires the column \"Lnd\", but it was not found in this file.\n\n"
         "Available columns:\nLand\nPieces\n"},
        {" --map Country --update", 2, nullptr},
        {" --map Country=Land --map Country=Pieces --update", 2, nullptr},
        {" --update", 2, nullptr},
    };
    // Each refusal must print nothing and leave automations.json byte for byte as written.
    for (const Refusal& refusal : refusals) {
        const auto outcome = cli(folder, clean + refusal.options);
        EXPECT_EQ(outcome.status, refusal.status) << refusal.options;
        if (refusal.message != nullptr) {
            EXPECT_EQ(outcome.err, refusal.message);
        }
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(read_file(folder / "automations.json"), AUTOMATIONS) << refusal.options;
    }
    // The first refusal, whose output file already existed, left taken.csv unchanged.
    EXPECT_EQ(read_file(folder / "taken.csv"), "kept\n");

    const auto updated = cli(folder, clean + " --map Country=Land --update");
    ASSERT_EQ(updated.status, 0) << updated.err;
    const std::vector<Workflow> stored = read_workflow_file(folder / "automations.json");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].name, "Sort");
    // Only Clean's filter column changed, to Land; its value, the Sort automation and Missing's
    // City stay as stored.
    EXPECT_EQ(stored[1].actions.at(1).params["column"], "Land");
    EXPECT_EQ(stored[1].actions.at(1).params["value"], "FRANCE");
    EXPECT_EQ(stored[2].actions.at(0).params["column"], "City");
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        // rfind with position 0 tests whether the name starts with the prefix, so no temporary
        // file of the store may remain.
        EXPECT_NE(entry.path().filename().string().rfind(".loomtide-workflows-", 0), 0u) << "temporary file left";
    }
    // The next run needs no mapping.
    const auto again = cli(folder, clean);
    EXPECT_EQ(again.status, 0) << again.err;
    // The stored mapping makes the plain run print the same result as the mapped one.
    EXPECT_EQ(again.out, updated.out);
}

// Two runs started together on one automation file, each updating another automation: each run
// merges its update into the file as the other left it, so both land, round after round.
TEST(RunCommand, ConcurrentUpdatesOfDifferentAutomationsBothLand) {
    TempDir folder;
    write_file(folder / "orders.csv", "Land,Pieces\nFRANCE,2\nSpain,1\n");
    const std::string automations = (folder / "automations.json").string();
    const std::string run =
        "'" + std::string(LOOMTIDE_CLI_PATH) + "' run " + automations + " " + (folder / "orders.csv").string();
    // Six rounds, each starting from the three original automations so one round's updates cannot
    // hide another's.
    for (int round = 0; round < 6; ++round) {
        write_file(folder / "automations.json", AUTOMATIONS);
        const std::string outputs = (folder / ("round" + std::to_string(round))).string();
        // Both runs are started before either is read, so they overlap; standard error is
        // discarded.
        FILE* clean = popen(
            (run + " --name Clean --map Country=Land --update --output " + outputs + "-clean.csv 2>/dev/null").c_str(),
            "r");
        FILE* sort = popen(
            (run + " --name Sort --map Qty=Pieces --update --output " + outputs + "-sort.csv 2>/dev/null").c_str(),
            "r");
        ASSERT_NE(clean, nullptr);
        ASSERT_NE(sort, nullptr);
        // Each pipe is drained to its end before pclose waits for its process.
        for (FILE* pipe : {clean, sort}) {
            char buffer[4096];
            while (std::fread(buffer, 1, sizeof buffer, pipe) > 0) {
            }
        }
        EXPECT_EQ(WEXITSTATUS(pclose(clean)), 0) << "round " << round;
        EXPECT_EQ(WEXITSTATUS(pclose(sort)), 0) << "round " << round;

        const std::vector<Workflow> stored = read_workflow_file(folder / "automations.json");
        ASSERT_EQ(stored.size(), 3u) << "round " << round;
        // Sort's sort column and Clean's filter column must both carry their mapped names.
        EXPECT_EQ(stored[0].actions.at(0).params["column"], "Pieces") << "round " << round << ": Sort's update lost";
        EXPECT_EQ(stored[1].actions.at(1).params["column"], "Land") << "round " << round << ": Clean's update lost";
        // Neither run may leave the lock file beside the automation file.
        EXPECT_FALSE(std::filesystem::exists(folder / "automations.json.lock")) << "round " << round;
    }
}

TEST(FindingsCommand, PrintsTheFindingsAsJson) {
    TempDir folder;
    // The two identical Ann rows give one duplicate, the empty row counts once as an empty row and
    // its two blank cells as the two missing values, and the repeated a@x is one duplicated Email
    // value.
    write_file(folder / "people.csv", "Email,Name\na@x,Ann\na@x,Ann\n,\n");
    const auto found = cli(folder, "findings " + (folder / "people.csv").string());
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(
        found.out,
        "[{\"kind\": \"empty_rows\", \"count\": 1, \"label\": \"completely empty rows\"}, "
        "{\"kind\": \"duplicates\", \"count\": 1, \"label\": \"exact duplicate rows\"}, "
        "{\"kind\": \"missing\", \"count\": 2, \"label\": \"missing values\"}, "
        "{\"kind\": \"duplicate_identifier\", \"count\": 1, \"label\": \"duplicated values in \\\"Email\\\"\"}]\n");
}

}  // namespace
}  // namespace loomtide
