// Every write path meets a failing disk at each step of its write: a short write or a full disk
// at the first and at a later block, a failing flush to disk, a failing rename. After each, the
// target is byte for byte what it was (or still absent), no temporary file is left, and the user
// gets the could-not-save message of that path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "file_io/disk_calls.h"
#include "file_io/export.h"
#include "file_io/split_files.h"
#include "storage/workflow_store.h"
#include "support/failure.h"
#include "support/temp_dir.h"
#include "support/workflow_builder.h"

namespace loomtide {
namespace {

using testing::failure_message;
using testing::read_file;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

enum class Step { short_first_block, full_first_block, short_later_block, full_later_block, flush_to_disk, rename };

const char* step_name(Step step) {
    switch (step) {
        case Step::short_first_block:
            return "short write at the first block";
        case Step::full_first_block:
            return "disk full at the first block";
        case Step::short_later_block:
            return "short write at a later block";
        case Step::full_later_block:
            return "disk full at a later block";
        case Step::flush_to_disk:
            return "failing fsync";
        case Step::rename:
            return "failing rename";
    }
    return "?";
}

// A disk that fails at one step of a write, once `files_to_spare` files were completed on it.
// Once full, it stays full: every later block fails too.
class FailingDisk : public DiskCalls {
public:
    FailingDisk(Step step, int files_to_spare) : step_(step), files_to_spare_(files_to_spare) {}

    ssize_t write(int fd, const void* data, std::size_t size) override {
        return block(size, [&](std::size_t n) { return DiskCalls::write(fd, data, n); });
    }
    ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override {
        return block(size, [&](std::size_t n) { return DiskCalls::pwrite(fd, data, n, offset); });
    }
    int fsync(int fd) override {
        if (armed() && step_ == Step::flush_to_disk) {
            met_ = true;
            errno = EIO;
            return -1;
        }
        return DiskCalls::fsync(fd);
    }
    int rename(const char* from, const char* to, bool replace) override {
        if (armed() && step_ == Step::rename) {
            met_ = true;
            errno = EACCES;
            return -1;
        }
        const int result = DiskCalls::rename(from, to, replace);
        files_completed_ += result == 0 ? 1 : 0;
        return result;
    }

    /// Whether the write met the failure at all.
    bool met() const { return met_; }

private:
    bool armed() const { return files_completed_ >= files_to_spare_; }

    ssize_t block(std::size_t size, const std::function<ssize_t(std::size_t)>& call) {
        if (full_) {
            errno = ENOSPC;
            return -1;
        }
        if (!armed()) {
            return call(size);
        }
        ++blocks_;
        const bool first = step_ == Step::short_first_block || step_ == Step::full_first_block;
        const bool later = step_ == Step::short_later_block || step_ == Step::full_later_block;
        if (!(first && blocks_ == 1) && !(later && blocks_ == 2)) {
            return call(size);
        }
        met_ = true;
        full_ = true;
        if (step_ == Step::short_first_block || step_ == Step::short_later_block) {
            return call(size / 2 + 1);  // part of the block; the next call finds the disk full
        }
        errno = ENOSPC;
        return -1;
    }

    Step step_;
    int files_to_spare_;
    int files_completed_ = 0;
    int blocks_ = 0;
    bool met_ = false;
    bool full_ = false;
};

// Rows enough for the CSV form to pass one block of the output file.
Table big_table() {
    ColumnBuilder group;
    ColumnBuilder text;
    for (int row = 0; row < 40'000; ++row) {
        group.append_text(std::string(1, static_cast<char>('A' + row % 3)));
        text.append_text("row " + std::to_string(row) + " of a table that passes one block of output");
    }
    return Table({"Group", "Text"}, {group.finish(), text.finish()});
}

// Automations whose file passes one block of output.
std::vector<Workflow> big_automations() {
    Workflow workflow;
    workflow.name = "Replace many";
    SettingValue params = SettingValue::object();
    params["column"] = "Text";
    params["find"] = std::string(30'000, 'o');
    params["replace"] = "n";
    workflow.actions = std::vector<Action>(40, Action{"replace_values", params});
    return {workflow};
}

std::string could_not_save(const std::string& name) {
    return "Loomtide could not save \"" + name + "\". Close it in Excel and try again.";
}

struct WritePath {
    const char* name;
    std::vector<std::string> targets;  // the files it writes, in order
    std::size_t failing_target;        // the one the failure meets (those before it are complete)
    bool targets_may_exist;
    std::function<void(const fs::path& folder)> prepare;
    std::function<std::string(const fs::path& folder)> write;  // the message the user gets
    std::string message;
};

std::vector<WritePath> write_paths() {
    static const Table table = big_table();
    static const std::vector<Workflow> automations = big_automations();
    static const std::string damaged = "[{\"name\": " + std::string(1'500'000, 'x');
    const auto groups = [] {
        std::vector<std::pair<std::string, Table>> parts;
        for (const std::string name : {"A", "B", "C"}) {
            std::vector<std::uint32_t> rows;
            for (std::uint32_t row = static_cast<std::uint32_t>(name[0] - 'A'); row < 3'000; row += 3) {
                rows.push_back(row);
            }
            parts.emplace_back(name, table.gather_rows(rows));
        }
        return parts;
    }();
    const auto nothing = [](const fs::path&) {};
    return {
        {"CSV export",
         {"result.csv"},
         0,
         true,
         nothing,
         [](const fs::path& folder) {
             return failure_message<FileReadError>(
                 [&] { save_table(table, folder / "result.csv", std::nullopt, true); });
         },
         could_not_save("result.csv")},
        {"workbook export",
         {"result.xlsx"},
         0,
         true,
         nothing,
         [](const fs::path& folder) {
             return failure_message<FileReadError>(
                 [&] { save_table(table, folder / "result.xlsx", std::nullopt, true); });
         },
         could_not_save("result.xlsx")},
        {"split into files",
         {"A.xlsx", "B.xlsx", "C.xlsx"},
         1,
         true,
         nothing,
         [groups](const fs::path& folder) {
             return failure_message<FileReadError>([&] { save_split_files(groups, folder, std::nullopt, true); });
         },
         could_not_save("B.xlsx")},
        {"split into one workbook",
         {"split.xlsx"},
         0,
         true,
         nothing,
         [groups](const fs::path& folder) {
             return failure_message<FileReadError>(
                 [&] { save_workbook_sheets(groups, folder / "split.xlsx", std::nullopt, true); });
         },
         could_not_save("split.xlsx")},
        {"automation store",
         {"workflows.json"},
         0,
         true,
         nothing,
         [](const fs::path& folder) {
             return failure_message<WorkflowError>(
                 [&] { WorkflowStore(folder / "workflows.json").save_all(automations); });
         },
         "Loomtide could not save workflows on this computer."},
        // The copy kept of a damaged automation file is a new file: any trace of it would show
        // among the other files of the folder.
        {"damaged-copy keeping",
         {},
         0,
         false,
         [](const fs::path& folder) { write_file(folder / "workflows.json", damaged); },
         [](const fs::path& folder) {
             return failure_message<WorkflowError>([&] { WorkflowStore(folder / "workflows.json").load(); });
         },
         "Saved workflows could not be loaded. The workflow file may be damaged."},
    };
}

// Every file of the folder but the given ones, by name, with their bytes.
std::vector<std::pair<std::string, std::string>> other_files(const fs::path& folder,
                                                             const std::vector<std::string>& except) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(except.begin(), except.end(), name) == except.end()) {
            files.emplace_back(name, read_file(entry.path()));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FailingDisk, EveryWritePathFailsWholeAtEveryStep) {
    const std::vector<Step> steps = {Step::short_first_block, Step::full_first_block, Step::short_later_block,
                                     Step::full_later_block,  Step::flush_to_disk,    Step::rename};
    for (const WritePath& path : write_paths()) {
        for (const Step step : steps) {
            for (const bool existing : {false, true}) {
                if (existing && !path.targets_may_exist) {
                    continue;
                }
                const std::string label = std::string(path.name) + ", " + step_name(step) +
                                          (existing ? ", over existing files" : ", new files");
                TempDir dir;
                path.prepare(dir.path());
                if (existing) {
                    for (const auto& target : path.targets) {
                        write_file(dir / target, "as it was: " + target);
                    }
                }
                const auto untouched = other_files(dir.path(), path.targets);

                FailingDisk disk(step, static_cast<int>(path.failing_target));
                std::string message;
                {
                    const ScopedDiskCalls scope(disk);
                    message = path.write(dir.path());
                }
                EXPECT_TRUE(disk.met()) << label << ": the write never met the failure";
                EXPECT_EQ(message, path.message) << label;
                for (std::size_t i = 0; i < path.targets.size(); ++i) {
                    const auto target = dir / path.targets[i];
                    if (i < path.failing_target) {
                        // Written before the failure: complete, and left in place.
                        EXPECT_TRUE(fs::exists(target)) << label << ": " << path.targets[i];
                        EXPECT_NE(read_file(target), "as it was: " + path.targets[i]) << label;
                    } else if (existing) {
                        EXPECT_EQ(read_file(target), "as it was: " + path.targets[i]) << label;
                    } else {
                        EXPECT_FALSE(fs::exists(target)) << label << ": " << path.targets[i];
                    }
                }
                // Nothing else appeared, changed or went: no temporary file, no partial copy.
                EXPECT_EQ(other_files(dir.path(), path.targets), untouched) << label;
            }
        }
    }
}

// A change merged under the file's lock meets the failing disk: the file stays as it was, the
// lock is given back at once, and the change waits to be written with the next change.
TEST(FailingDisk, AFailedChangeUnderTheLockStaysPending) {
    for (const Step step : {Step::full_first_block, Step::short_first_block, Step::flush_to_disk, Step::rename}) {
        TempDir dir;
        const fs::path file = dir / "workflows.json";
        const std::vector<Workflow> monday = {testing::steps({testing::step("remove_empty_rows", "{}")}, "Monday")};
        WorkflowStore(file).save_all(monday);
        const std::string before = read_file(file);
        WorkflowStore store(file, std::chrono::milliseconds(0));
        const WorkflowChange friday =
            WorkflowChange::add(testing::steps({testing::step("sort", R"({"column": "A"})")}, "Friday"));

        FailingDisk disk(step, 0);
        {
            const ScopedDiskCalls scope(disk);
            EXPECT_EQ(failure_message<WorkflowError>([&] { store.apply(friday); }),
                      "Loomtide could not save workflows on this computer.")
                << step_name(step);
        }
        EXPECT_TRUE(disk.met()) << step_name(step);
        EXPECT_EQ(read_file(file), before) << step_name(step);
        EXPECT_TRUE(store.has_pending_changes()) << step_name(step);
        EXPECT_EQ(other_files(dir.path(), {"workflows.json"}), (std::vector<std::pair<std::string, std::string>>{}))
            << step_name(step) << ": a temporary or lock file was left";
        EXPECT_NO_THROW(WorkflowFileLock(file, std::chrono::milliseconds(0))) << step_name(step) << ": lock kept";

        const std::vector<Workflow> written = store.apply(WorkflowChange::remove(monday.front()));
        ASSERT_EQ(written.size(), 1u) << step_name(step);
        EXPECT_EQ(written.front().name, "Friday") << step_name(step);
        EXPECT_EQ(WorkflowStore(file).load(), written) << step_name(step);
        EXPECT_FALSE(store.has_pending_changes()) << step_name(step);
    }
}

}  // namespace
}  // namespace loomtide
