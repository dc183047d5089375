// Several processes changing one automation file: each change is merged into the file as it is
// at that moment, under the file's lock, so nothing another process saved is lost; a change to
// an automation that another process changed first is refused, never written over it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "storage/workflow_store.h"
#include "support/failure.h"
#include "support/temp_dir.h"
#include "support/workflow_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* DAMAGED = "Saved workflows could not be loaded. The workflow file may be damaged.";
constexpr const char* BUSY = "Loomtide's automations are busy in another window. Try again in a moment.";

std::string conflict(const std::string& name) {
    return "\u201c" + name +
           "\u201d was changed in another Loomtide window, so your change was not saved. Your version is still here.";
}

// An automation whose content tells it apart from one of another name.
Workflow sorting(const std::string& name) {
    return steps({step("sort", R"({"column": "Amount"})")}, name);
}

Workflow renamed(Workflow workflow, const std::string& name) {
    workflow.name = name;
    return workflow;
}

std::vector<std::string> names_of(const std::vector<Workflow>& workflows) {
    std::vector<std::string> names;
    for (const Workflow& workflow : workflows) {
        names.push_back(workflow.name);
    }
    return names;
}

std::vector<std::string> names_on_disk(const fs::path& file) {
    return names_of(WorkflowStore(file).load());
}

// A line through a pipe, without its line feed; empty at the end of the pipe.
std::string read_line(int fd) {
    std::string line;
    char ch = 0;
    while (::read(fd, &ch, 1) == 1 && ch != '\n') {
        line += ch;
    }
    return line;
}

void write_line(int fd, const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// What one change gave: "saved", or the message of its WorkflowError.
std::string outcome_of(WorkflowStore& store, const WorkflowChange& change) {
    try {
        store.apply(change);
        return "saved";
    } catch (const WorkflowError& error) {
        return error.what();
    }
}

// A second process with its own long-lived store over `file`, which makes the changes the test
// asks for by number, one at a time, and answers with each outcome.
class OtherProcess {
public:
    OtherProcess(const fs::path& file, const std::vector<WorkflowChange>& changes) {
        int to_child[2];
        int from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(to_child[1]);
            ::close(from_child[0]);
            WorkflowStore store(file);
            for (std::string asked = read_line(to_child[0]); !asked.empty(); asked = read_line(to_child[0])) {
                const std::string outcome = outcome_of(store, changes.at(std::stoul(asked)));
                if (::write(from_child[1], (outcome + "\n").data(), outcome.size() + 1) < 0) {
                    ::_exit(2);
                }
            }
            ::_exit(0);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        to_ = to_child[1];
        from_ = from_child[0];
    }

    std::string make(std::size_t change) {
        write_line(to_, std::to_string(change));
        return read_line(from_);
    }

    /// Ends the process; true when it ended normally.
    bool finish() {
        ::close(to_);
        ::close(from_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

TEST(MergingStore, TwoWindowsInterleavingTheirChangesLoseNothing) {
    TempDir dir;
    const fs::path file = dir / "workflows.json";
    const Workflow monday = sorting("Monday");
    const Workflow tuesday = sorting("Tuesday");
    const Workflow wednesday = steps({step("remove_empty_rows", "{}")}, "Wednesday");
    const Workflow weekly = steps({step("sort", R"({"column": "Date"})")}, "Weekly");
    const Workflow shared = sorting("Shared");
    WorkflowStore(file).save_all({monday, tuesday, wednesday, weekly, shared});

    // Both windows read the list once; neither learns of the other's changes. Each change is
    // made in turn by this process ("here") or the other one ("there").
    struct Turn {
        bool here;
        WorkflowChange change;
        std::string outcome;
    };
    const std::vector<Turn> turns = {
        {true, WorkflowChange::replace(monday, renamed(monday, "Monday orders")), "saved"},
        {false, WorkflowChange::remove(tuesday), "saved"},
        {true, WorkflowChange::add(duplicate_workflow(wednesday, "Wednesday copy")), "saved"},
        {false, WorkflowChange::add(sorting("Friday")), "saved"},
        {true, WorkflowChange::replace(weekly, renamed(weekly, "Weekly report")), "saved"},
        // A copy of what the other window last read, though this one renamed it since.
        {false, WorkflowChange::add(duplicate_workflow(weekly, "Weekly copy")), "saved"},
        {false, WorkflowChange::replace(monday, renamed(monday, "Mondays")), conflict("Monday")},
        // Both windows change the same automation: the first change lands, the second is refused.
        {true, WorkflowChange::replace(shared, steps({step("sort", R"({"column": "Total"})")}, "Shared")), "saved"},
        {false, WorkflowChange::remove(shared), conflict("Shared")},
    };
    std::vector<WorkflowChange> theirs;
    for (const Turn& turn : turns) {
        theirs.push_back(turn.change);
    }
    OtherProcess other(file, theirs);
    WorkflowStore mine(file);
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const std::string outcome = turns[i].here ? outcome_of(mine, turns[i].change) : other.make(i);
        EXPECT_EQ(outcome, turns[i].outcome) << "turn " << i;
    }
    EXPECT_TRUE(other.finish());

    const std::vector<Workflow> stored = WorkflowStore(file).load();
    EXPECT_EQ(names_of(stored), (std::vector<std::string>{"Monday orders", "Wednesday", "Weekly report", "Shared",
                                                          "Wednesday copy", "Friday", "Weekly copy"}));
    EXPECT_EQ(stored[3].actions.at(0).params["column"], "Total");
    EXPECT_EQ(stored[6].actions, weekly.actions);
    EXPECT_FALSE(fs::exists(dir / "workflows.json.lock"));
}

// Two processes changing the file as fast as they can: every change lands exactly once.
TEST(MergingStore, TwoProcessesRacingKeepEveryChangeOnce) {
    TempDir dir;
    const fs::path file = dir / "workflows.json";
    WorkflowStore(file).save_all({});
    constexpr int CHANGES = 25;
    const auto make_changes = [&](const std::string& who) {
        WorkflowStore store(file);
        for (int i = 0; i < CHANGES; ++i) {
            store.apply(WorkflowChange::add(sorting(who + " " + std::to_string(i))));
        }
        for (int i = 0; i < CHANGES; i += 2) {
            const Workflow added = sorting(who + " " + std::to_string(i));
            store.apply(WorkflowChange::replace(added, renamed(added, who + " renamed " + std::to_string(i))));
        }
    };
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            make_changes("there");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    make_changes("here");
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process failed";

    std::vector<std::string> stored = names_on_disk(file);
    std::vector<std::string> expected;
    for (const std::string who : {"here", "there"}) {
        for (int i = 0; i < CHANGES; ++i) {
            expected.push_back(who + (i % 2 == 0 ? " renamed " : " ") + std::to_string(i));
        }
    }
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
}

TEST(MergingStore, ARefusedChangeLeavesTheFileAndIsNotKept) {
    TempDir dir;
    const fs::path file = dir / "workflows.json";
    const Workflow monday = sorting("Monday");
    struct Case {
        const char* name;
        const char* content;  // the file as another process left it; empty: as written below
        WorkflowChange change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"renamed elsewhere", "", WorkflowChange::replace(sorting("Friday"), sorting("Fri")), conflict("Friday")},
        {"same name, other steps", "", WorkflowChange::remove(steps({step("remove_empty_rows", "{}")}, "Monday")),
         conflict("Monday")},
        {"damaged file", "[{ damaged", WorkflowChange::add(sorting("New")), DAMAGED},
        {"definition refused", "", WorkflowChange::add(sorting(std::string(201, 'x'))), ""},
    };
    for (const Case& test : cases) {
        if (*test.content != '\0') {
            write_file(file, test.content);
        } else {
            WorkflowStore(file).save_all({monday});
        }
        const std::string before = read_file(file);
        WorkflowStore store(file);
        const std::string message = failure_message<WorkflowError>([&] { store.apply(test.change); });
        if (test.message.empty()) {
            EXPECT_NE(message, NO_FAILURE) << test.name;
        } else {
            EXPECT_EQ(message, test.message) << test.name;
        }
        EXPECT_EQ(read_file(file), before) << test.name;
        EXPECT_FALSE(store.has_pending_changes()) << test.name;
    }
    // The damaged file was kept beside it before anything else could replace it.
    EXPECT_EQ(damaged_copies(file).size(), 1u);
}

TEST(MergingStore, TheFirstChangeOfAFreshStartCreatesTheFile) {
    TempDir dir;
    const fs::path file = dir / "data" / "workflows.json";
    WorkflowStore store(file);
    const Workflow starter = store.load().front();
    EXPECT_EQ(names_of(store.apply(WorkflowChange::replace(starter, renamed(starter, "Mine")))),
              std::vector<std::string>{"Mine"});
    EXPECT_EQ(names_on_disk(file), std::vector<std::string>{"Mine"});
}

TEST(MergingStore, EmptyingNeedsNoReadableFile) {
    TempDir dir;
    const fs::path file = dir / "workflows.json";
    write_file(file, "[{ damaged");
    WorkflowStore store(file);
    EXPECT_TRUE(store.apply(WorkflowChange::remove_all()).empty());
    EXPECT_TRUE(WorkflowStore(file).load().empty());
}

// The lock is held here as another process would hold it; the store waits a short while only.
TEST(MergingStore, ABusyFileRefusesAfterTheWaitAndKeepsTheChangePending) {
    TempDir dir;
    const fs::path file = dir / "workflows.json";
    WorkflowStore(file).save_all({sorting("Monday")});
    const std::string before = read_file(file);
    WorkflowStore store(file, milliseconds(50));
    {
        const WorkflowFileLock held(file, milliseconds(0));
        EXPECT_EQ(failure_message<WorkflowError>([&] { store.apply(WorkflowChange::add(sorting("Friday"))); }), BUSY);
        EXPECT_EQ(read_file(file), before);
        EXPECT_TRUE(store.has_pending_changes());
    }
    EXPECT_FALSE(fs::exists(dir / "workflows.json.lock"));
    EXPECT_EQ(names_of(store.apply(WorkflowChange::add(sorting("Sunday")))),
              (std::vector<std::string>{"Monday", "Friday", "Sunday"}));
    EXPECT_FALSE(store.has_pending_changes());
}

// The lock is the system's, given back when its process ends: a lock file a stopped program
// left behind is taken over, and removed after the change like any other.
TEST(MergingStore, ALockFileLeftBehindDoesNotBlock) {
    TempDir dir;
    const fs::path file = dir / "workflows.json";
    WorkflowStore(file).save_all({});
    write_file(dir / "workflows.json.lock", "left by a program that stopped");
    WorkflowStore store(file, milliseconds(0));
    EXPECT_EQ(names_of(store.apply(WorkflowChange::add(sorting("Monday")))), std::vector<std::string>{"Monday"});
    EXPECT_FALSE(fs::exists(dir / "workflows.json.lock"));
}

// A change still pending whose automation another process deleted can never land: it is
// reported once and dropped, and the changes after it land again.
TEST(MergingStore, APendingChangeWhoseAutomationWentIsReportedOnce) {
    TempDir dir;
    const fs::path file = dir / "workflows.json";
    const Workflow monday = sorting("Monday");
    WorkflowStore(file).save_all({monday});
    WorkflowStore store(file, milliseconds(0));
    {
        const WorkflowFileLock held(file, milliseconds(0));
        EXPECT_EQ(failure_message<WorkflowError>(
                      [&] { store.apply(WorkflowChange::replace(monday, renamed(monday, "Mon"))); }),
                  BUSY);
    }
    WorkflowStore(file).apply(WorkflowChange::remove(monday));
    const std::string before = read_file(file);
    const WorkflowChange friday = WorkflowChange::add(sorting("Friday"));
    EXPECT_EQ(failure_message<WorkflowError>([&] { store.apply(friday); }), conflict("Monday"));
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(names_of(store.apply(friday)), std::vector<std::string>{"Friday"});
}

}  // namespace
}  // namespace loomtide
