// The automation store: the file's exact layout, the load and save limits, atomic replacement and
// keeping a damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/limits.h"
#include "storage/workflow_store.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
namespace fs = std::filesystem;

// The one message every refused load raises, whatever the damage; tests compare against it
// exactly.
constexpr const char* DAMAGED = "Saved workflows could not be loaded. The workflow file may be damaged.";

// The exact bytes save_all writes for the starter: two-space indentation, keys in the order
// schema_version, name, actions, kind, config, and no newline after the closing bracket.
const std::string STARTER_FILE = R"([
  {
    "schema_version": 1,
    "name": "Clean French Orders",
    "actions": [
      {
        "type": "remove_empty_rows",
        "params": {}
      },
      {
        "type": "remove_duplicates",
        "params": {
          "columns": [
            "OrderID"
          ]
        }
      },
      {
        "type": "filter",
        "params": {
          "column": "Country",
          "condition": "equals",
          "value": "France"
        }
      },
      {
        "type": "calculate_column",
        "params": {
          "name": "Total",
          "formula": "Quantity * UnitPrice"
        }
      },
      {
        "type": "sort",
        "params": {
          "column": "OrderDate",
          "ascending": true
        }
      }
    ],
    "kind": "steps",
    "config": {}
  }
])";

// Returns the what() of a WorkflowError thrown by the action, or a marker text when nothing is
// thrown; any other exception escapes and fails the test.
std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const WorkflowError& error) {
        return error.what();
    }
    return "<no WorkflowError>";
}

// Sorted, so assertions about which files remain do not depend on the order directory_iterator
// yields them.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A smallest workflow: one step with empty parameters, which save_all accepts.
Workflow named(std::string name) {
    Workflow workflow;
    workflow.name = std::move(name);
    workflow.actions = {Action{"remove_empty_rows", SettingValue::object()}};
    return workflow;
}

// One stored automation object, for building files by hand.
std::string stored_object(const std::string& name) {
    // The name is spliced in unescaped, so it must hold no quote or backslash.
    return R"({"schema_version": 1, "name": ")" + name +
           R"(", "actions": [{"type": "remove_empty_rows", "params": {}}], "kind": "steps", "config": {}})";
}

TEST(WorkflowStore, FirstLoadOffersTheStarterAndWritesNothing) {
    TempDir dir;
    // The data folder does not exist yet; load must neither fail nor create it.
    const WorkflowStore store(dir / "data" / "workflows.json");
    const auto workflows = store.load();
    ASSERT_EQ(workflows.size(), 1u);
    EXPECT_EQ(workflows[0], starter_workflow());
    EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST(WorkflowStore, StarterFileMatchesTheLayoutByteForByte) {
    TempDir dir;
    const WorkflowStore store(dir / "data" / "workflows.json");
    // save_all creates the missing data folder before writing.
    store.save_all({starter_workflow()});
    EXPECT_EQ(read_file(store.path), STARTER_FILE);
    EXPECT_EQ(store.load(), std::vector<Workflow>{starter_workflow()});
    // Only the target remains, so the write leaves no temporary file beside it.
    EXPECT_EQ(names_in(dir / "data"), std::vector<std::string>{"workflows.json"});
}

TEST(WorkflowStore, EmptyListIsStoredAndLoadsEmpty) {
    TempDir dir;
    const WorkflowStore store(dir / "workflows.json");
    store.save_all({});
    // An empty list is written as two bytes with no whitespace.
    EXPECT_EQ(read_file(store.path), "[]");
    EXPECT_TRUE(store.load().empty());
}

TEST(WorkflowStore, AccentedNamesAreStoredAsThemselves) {
    TempDir dir;
    const WorkflowStore store(dir / "workflows.json");
    // The name's raw bytes, split into two literals so the hex escape does not swallow the letter
    // after it, which is itself a hex digit.
    store.save_all(
        {named("Commandes fran\xC3\xA7"
               "aises \xC3\xA9t\xC3\xA9")});
    const std::string text = read_file(store.path);
    EXPECT_NE(text.find("\"name\": \"Commandes fran\xC3\xA7"
                        "aises \xC3\xA9t\xC3\xA9\""),
              std::string::npos)
        << text;
    // No backslash-u escape anywhere: non-ASCII bytes are written as they are.
    EXPECT_EQ(text.find("\\u"), std::string::npos);
    EXPECT_EQ(store.load()[0].name,
              "Commandes fran\xC3\xA7"
              "aises \xC3\xA9t\xC3\xA9");
}

TEST(WorkflowStore, FileSizeLimitOnLoad) {
    TempDir dir;
    const WorkflowStore store(dir / "workflows.json");
    // A valid file padded with blanks to exactly the limit loads; one byte more does not.
    std::string text = "[" + stored_object("Padded") + "]";
    // A text of N bytes gains MAX_WORKFLOW_BYTES minus N blanks, so the file ends exactly at the
    // limit and the limit is inclusive.
    text += std::string(MAX_WORKFLOW_BYTES - text.size(), ' ');
    write_file(store.path, text);
    EXPECT_EQ(store.load().size(), 1u);
    write_file(store.path, text + " ");
    EXPECT_EQ(message_of([&] { store.load(); }), DAMAGED);
}

TEST(WorkflowStore, DamagedFilesGiveOneMessage) {
    std::string many = "[";
    // 501 objects, one more than the 500 the store accepts, so the count limit holds on load as
    // well as on save.
    for (int i = 0; i < 501; ++i) {
        many += (i ? "," : "") + stored_object("A" + std::to_string(i));
    }
    many += "]";
    // Each entry pairs a label, printed on failure, with file content that load must refuse.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"501 automations", many},
        {"root object", "{\"name\": \"x\"}"},
        {"invalid JSON", "[{"},
        {"byte-order mark", "\xEF\xBB\xBF[]"},
        {"unknown step type",
         R"([{"schema_version": 1, "name": "x", "actions": [{"type": "explode", "params": {}}], "kind": "steps", "config": {}}])"},
        {"not UTF-8", "[\"\xFF\"]"},
    };
    for (const auto& [what, content] : cases) {
        TempDir dir;
        const WorkflowStore store(dir / "workflows.json");
        write_file(store.path, content);
        EXPECT_EQ(message_of([&] { store.load(); }), DAMAGED) << what;
        // The refused file is left in place byte for byte; loading does not rewrite it.
        EXPECT_EQ(read_file(store.path), content) << what;
    }
    TempDir dir;
    // A folder at the file's path is reported with the same message.
    fs::create_directories(dir / "workflows.json");
    EXPECT_EQ(message_of([&] { WorkflowStore(dir / "workflows.json").load(); }), DAMAGED);
}

TEST(WorkflowStore, DamagedFileIsKeptBesideItOnce) {
    TempDir dir;
    const WorkflowStore store(dir / "workflows.json");
    write_file(store.path, "[{ broken");
    EXPECT_EQ(message_of([&] { store.load(); }), DAMAGED);
    // A second failing load makes no second copy: the folder still holds the file and one copy.
    EXPECT_EQ(message_of([&] { store.load(); }), DAMAGED);
    auto names = names_in(dir.path());
    ASSERT_EQ(names.size(), 2u);
    // The copy sorts after the original because its name extends the original's; rfind at position
    // 0 tests that the name starts with the prefix.
    EXPECT_EQ(names[1].rfind("workflows.json.damaged-", 0), 0u);
    // Compared with a sample name of the same form, pinning the stamp's width rather than its
    // value.
    EXPECT_EQ(names[1].size(), std::string("workflows.json.damaged-20261215-101500").size());
    // The next save replaces the damaged file; the copy stays.
    store.save_all({named("Fresh")});
    // The copy keeps the broken bytes after the original has been replaced.
    EXPECT_EQ(read_file(dir / names[1]), "[{ broken");
    EXPECT_EQ(store.load()[0].name, "Fresh");
    // The copy is found again by its name, and only files named exactly as copies are taken for one.
    write_file(dir / "workflows.json.damaged-notes", "mine");
    write_file(dir / "workflows.json.damaged-20240101-120000-x", "mine");
    write_file(dir / "other.json.damaged-20240101-120000", "not of this file");
    write_file(dir / "workflows.json.damaged-20240101-120000-2", "[]");
    auto copies = damaged_copies(store.path);
    std::sort(copies.begin(), copies.end());
    // Exactly two copies: the one with the numeric suffix and the one load made.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].filename(), "workflows.json.damaged-20240101-120000-2");
    EXPECT_EQ(copies[1].filename(), names[1]);
}

TEST(WorkflowStore, DeeplyNestedSettingsAreRefusedAsDamagedAndKept) {
    // About 200 KB, well under the size limit: parameters nested 100,000 lists deep once
    // overflowed the stack while being copied, at every start of the program.
    TempDir dir;
    const WorkflowStore store(dir / "workflows.json");
    const std::string content = R"([{"name": "Deep", "actions": [{"type": "sort", "params": {"column": )" +
                                std::string(100'000, '[') + std::string(100'000, ']') + "}}]}]";
    write_file(store.path, content);
    EXPECT_EQ(message_of([&] { store.load(); }), DAMAGED);
    const auto names = names_in(dir.path());
    // Here too the damaged file is kept beside the original, holding the nested text whole.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(read_file(dir / names[1]), content);
}

TEST(WorkflowStore, RefusedSavesLeaveTheFileAsItWas) {
    TempDir dir;
    const WorkflowStore store(dir / "workflows.json");
    store.save_all({named("Kept")});
    const std::string before = read_file(store.path);

    // 501 workflows are refused with the count message, and the file keeps its content.
    EXPECT_EQ(message_of([&] { store.save_all(std::vector<Workflow>(501, named("Many"))); }),
              "Loomtide can store at most 500 automations.");
    Workflow invalid = named("Bad");
    invalid.actions = {Action{"explode", SettingValue::object()}};
    // One invalid step in any workflow refuses the whole list; only that a WorkflowError is raised
    // is checked, not its text.
    EXPECT_NE(message_of([&] { store.save_all({named("Good"), invalid}); }), "<no WorkflowError>");
    Workflow huge = named("Huge");
    SettingValue replace = SettingValue::object();
    replace["column"] = "A";
    // 40 steps each carrying 30,000 bytes of find text give one workflow of over 1,200,000 bytes.
    replace["find"] = std::string(30000, 'o');
    replace["replace"] = "n";
    huge.actions = std::vector<Action>(40, Action{"replace_values", replace});
    // One such workflow fits and is saved, replacing the file; two, over 2,400,000 bytes, exceed
    // the limit.
    EXPECT_EQ(message_of([&] { store.save_all(std::vector<Workflow>(1, huge)); }), "<no WorkflowError>");
    EXPECT_EQ(message_of([&] { store.save_all(std::vector<Workflow>(2, huge)); }),
              "The saved automation file would exceed the safe size limit.");
    // Saving the same list again yields the same bytes as before, so the written output depends
    // only on the list.
    store.save_all({named("Kept")});
    EXPECT_EQ(read_file(store.path), before);
    // None of the refused saves leaves a temporary file behind.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"workflows.json"});
}

TEST(WorkflowStore, FailedRenameLeavesNoTemporary) {
    TempDir dir;
    // A folder where the file should be: the rename over it fails.
    fs::create_directories(dir / "workflows.json" / "inside");
    const WorkflowStore store(dir / "workflows.json");
    // The rename failure is reported with the general save message.
    EXPECT_EQ(message_of([&] { store.save_all({named("A")}); }), "Loomtide could not save workflows on this computer.");
    // The temporary written before the rename is removed after the failure.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"workflows.json"});
    // The folder in the way is left as it was.
    EXPECT_TRUE(fs::is_directory(dir / "workflows.json" / "inside"));
}

TEST(DuplicateWorkflow, CopyIsIndependentAndNamedAsGiven) {
    const Workflow source = starter_workflow();
    // The name is taken exactly as given, blanks included.
    Workflow copy = duplicate_workflow(source, "  Copy of it ");
    EXPECT_EQ(copy.name, "  Copy of it ");
    EXPECT_EQ(copy.actions, source.actions);
    // Changing the copy's nested parameter list and its step list must not reach the source, so
    // the copy is deep.
    copy.actions[1].params["columns"].push_back("Extra");
    copy.actions.pop_back();
    EXPECT_EQ(source, starter_workflow());
}

TEST(WorkflowStore, DefaultPathIsInTheDataFolder) {
    // The default constructor names the file workflows.json; only the file name is checked.
    EXPECT_EQ(WorkflowStore().path.filename(), "workflows.json");
}

}  // namespace
}  // namespace loomtide
