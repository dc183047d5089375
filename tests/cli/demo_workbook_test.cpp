// The demo workbook built with the program: the starter automation visibly does each of its
// steps on it, as the first-launch demo shows.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "storage/workflow_store.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using loomtide::testing::read_file;
using loomtide::testing::TempDir;
using loomtide::testing::write_file;

TEST(DemoWorkbook, TheStarterRemovesEmptyRowsAndDuplicatesAndKeepsOnlyFrenchRows) {
    TempDir folder;
    write_file(folder / "starter.json", workflows_json_text({starter_workflow()}));
    const std::string command = std::string("'") + LOOMTIDE_CLI_PATH + "' run '" + (folder / "starter.json").string() +
                                "' '" + LOOMTIDE_DEMO_WORKBOOK + "' 2>'" + (folder / "stderr.txt").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, got);
    }
    const int status = WEXITSTATUS(pclose(pipe));
    const std::string statistics = read_file(folder / "stderr.txt");
    ASSERT_EQ(status, 0) << statistics;
    EXPECT_EQ(statistics,
              "3 empty rows removed\n3 duplicate rows removed\n7 rows excluded by filters\n"
              "Calculated column Total created\nSorted by OrderDate ascending\n");

    // Nine French orders, in every spelling of the country, and no other country.
    std::size_t french = 0;
    for (const char* spelling : {"[\"text\", \"France\"]", "[\"text\", \"france\"]", "[\"text\", \"FRANCE\"]"}) {
        for (std::size_t at = out.find(spelling); at != std::string::npos; at = out.find(spelling, at + 1)) {
            ++french;
        }
    }
    EXPECT_EQ(french, 9u) << out;
    for (const char* other : {"Germany", "Spain", "Belgium", "Italy", "United Kingdom", "Portugal"}) {
        EXPECT_EQ(out.find(other), std::string::npos) << other;
    }
    EXPECT_NE(out.find("{\"name\": \"OrderDate\", \"kind\": \"datetime\"}"), std::string::npos) << out;
    // The demo's empty rows leave gaps in its whole numbers; they stay whole all the same.
    for (const char* whole : {"OrderID", "Quantity"}) {
        EXPECT_NE(out.find("{\"name\": \"" + std::string(whole) + "\", \"kind\": \"integer\"}"), std::string::npos)
            << whole << " in " << out;
    }
    EXPECT_EQ(out.find("[\"real\", \"10"), std::string::npos) << "an order number written as a real: " << out;
}

}  // namespace
}  // namespace loomtide
