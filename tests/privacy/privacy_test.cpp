// The privacy operations: exactly the program's own files and keys go, nothing else.
#include <gtest/gtest.h>
#include <QSettings>
#include <QString>

#include <filesystem>
#include <string>

#include "core/errors.h"
#include "core/logging_setup.h"
#include "privacy/privacy.h"
#include "storage/workflow_store.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;
namespace fs = std::filesystem;

// A settings store in a temporary ini file, never the user's real settings.
struct TempSettings {
    // Members are built in declaration order, so the temporary folder exists before the settings
    // object names a file inside it.
    TempDir dir;
    QSettings settings{QString::fromStdString((dir / "settings.ini").string()), QSettings::IniFormat};
};

// The live log and its three rotated copies: the four files each delete_logs test below expects it
// to count.
void write_logs(const fs::path& base) {
    for (const char* name : {"loomtide.log", "loomtide.log.1", "loomtide.log.2", "loomtide.log.3"}) {
        write_file(base / "logs" / name, "line\n");
    }
}

TEST(DeleteLogs, DeletesTheLogFilesAndTheEmptyFolder) {
    TempDir dir;
    write_logs(dir.path());
    // The return value counts deleted log files, and the emptied logs folder goes too, but never
    // the base folder itself.
    EXPECT_EQ(delete_logs(dir.path()), 4);
    EXPECT_FALSE(fs::exists(dir / "logs"));
    EXPECT_TRUE(fs::exists(dir.path()));
}

TEST(DeleteLogs, OtherEntriesAndTheFolderStay) {
    TempDir dir;
    write_logs(dir.path());
    // An unrelated file and a directory whose name merely starts like a log file must be neither
    // counted nor removed, so the count stays 4 and the folder stays because it is not empty.
    write_file(dir / "logs" / "notes.txt", "mine");
    fs::create_directories(dir / "logs" / "loomtide.log.d");
    EXPECT_EQ(delete_logs(dir.path()), 4);
    EXPECT_EQ(read_file(dir / "logs" / "notes.txt"), "mine");
    EXPECT_TRUE(fs::is_directory(dir / "logs" / "loomtide.log.d"));
}

TEST(DeleteLogs, ClosesTheProgramsLogFirstEvenWithoutTheFolder) {
    TempDir dir;
    // Attaches the program's own log file under data/logs, so delete_logs has an open log to
    // detach.
    configure_logging_in(dir / "data");
    ASSERT_TRUE(attached_log_file().has_value());
    // The folder is removed first, so the log is detached even when there is nothing to delete.
    fs::remove_all(dir / "data" / "logs");
    EXPECT_EQ(delete_logs(dir / "data"), 0);
    EXPECT_FALSE(attached_log_file().has_value());
    // Logging after detaching must not bring the logs folder back.
    log_info("nowhere");
    EXPECT_FALSE(fs::exists(dir / "data" / "logs"));
}

TEST(DeleteLogs, LeavesALogFileElsewhereAttached) {
    TempDir dir;
    configure_logging_in(dir / "elsewhere");
    // The attached log lives outside the given base, so it is neither counted nor detached.
    EXPECT_EQ(delete_logs(dir / "data"), 0);
    EXPECT_TRUE(attached_log_file().has_value());
    // Detaches the log so that later tests do not start with it attached.
    detach_log_file();
}

TEST(ClearRecentFiles, CountsAndRemovesOnlyTheLegacyKeys) {
    TempSettings temp;
    temp.settings.setValue("welcome_0_2_shown", true);
    // A key of another kind is not a recent-files key, so nothing is counted.
    EXPECT_EQ(clear_recent_files(&temp.settings), 0);
    temp.settings.setValue("recent_files", QStringList{"a.csv"});
    temp.settings.setValue("recentFiles", QStringList{"b.csv"});
    // Both legacy spellings are counted: one removed key each, 2 in all.
    EXPECT_EQ(clear_recent_files(&temp.settings), 2);
    EXPECT_FALSE(temp.settings.contains("recent_files"));
    EXPECT_FALSE(temp.settings.contains("recentFiles"));
    EXPECT_TRUE(temp.settings.contains("welcome_0_2_shown"));

    clear_settings(&temp.settings);
    EXPECT_TRUE(temp.settings.allKeys().isEmpty());
    // A second reader over the same ini file shows that the emptying reached the file, not just
    // the in-memory store.
    QSettings reread(QString::fromStdString((temp.dir / "settings.ini").string()), QSettings::IniFormat);
    EXPECT_TRUE(reread.allKeys().isEmpty());
}

TEST(DeleteSavedAutomations, LeavesAnEmptyListAndNoCopyOfADamagedFile) {
    TempDir dir;
    const WorkflowStore store(dir / "workflows.json");
    write_file(store.path, "[{ damaged");
    // The failed load keeps one damaged copy beside the file; together with the copy written next,
    // that makes the two that damaged_copies finds.
    EXPECT_THROW(store.load(), WorkflowError);
    write_file(dir / "workflows.json.damaged-20240101-120000-1", "[{ older");
    // A name that only starts like a damaged copy is not one and must survive.
    write_file(dir / "workflows.json.damaged-notes", "the user's own file");
    ASSERT_EQ(damaged_copies(store.path).size(), 2u);

    delete_saved_automations(store.path);
    // The store is left holding an empty JSON list rather than being deleted.
    EXPECT_EQ(read_file(store.path), "[]");
    EXPECT_TRUE(store.load().empty());
    EXPECT_TRUE(damaged_copies(store.path).empty());
    EXPECT_EQ(read_file(dir / "workflows.json.damaged-notes"), "the user's own file");
}

TEST(DeleteSavedAutomations, AFailedSaveDeletesNoCopy) {
    TempDir dir;
    write_file(dir / "workflows.json.damaged-20240101-120000", "[{ kept");
    // A folder where the automation file belongs: the empty list cannot be put in its place.
    fs::create_directories(dir / "workflows.json");
    // The save of the empty list fails first, and the damaged copy is still there afterwards, so
    // the copies are only removed after a successful save.
    EXPECT_THROW(delete_saved_automations(dir / "workflows.json"), WorkflowError);
    EXPECT_EQ(read_file(dir / "workflows.json.damaged-20240101-120000"), "[{ kept");
}

TEST(ResetLoomtideData, DeletesEverythingOfTheProgramAndTheEmptyFolder) {
    TempSettings temp;
    const fs::path base = temp.dir / "Loomtide";
    write_logs(base);
    WorkflowStore(base / "workflows.json").save_all({starter_workflow()});
    write_file(base / ".loomtide-workflows-abc123.tmp", "left over");
    // A temporary with nothing between prefix and suffix still counts as one of the program's.
    write_file(base / ".loomtide-workflows-.tmp", "left over");
    write_file(base / "workflows.json.damaged-20240101-120000", "[{ damaged");
    write_file(base / "workflows.json.damaged-20240101-120000-1", "[{ damaged again");
    temp.settings.setValue("recentFiles", QStringList{"a.csv"});
    temp.settings.setValue("welcome_0_2_shown", true);

    // With no separate automation path, the automation file is looked for under base.
    const DeletionResult result = reset_loomtide_data(base, std::nullopt, &temp.settings);
    EXPECT_EQ(result.logs_deleted, 4);
    // The automation file, its two damaged copies and the two temporaries.
    EXPECT_EQ(result.workflow_files_deleted, 5);
    EXPECT_TRUE(result.settings_cleared);
    EXPECT_EQ(result.recent_entries_cleared, 1);
    EXPECT_FALSE(fs::exists(base));
    EXPECT_TRUE(temp.settings.allKeys().isEmpty());

    // Again: nothing left to delete.
    const DeletionResult again = reset_loomtide_data(base, std::nullopt, &temp.settings);
    EXPECT_EQ(again.logs_deleted, 0);
    EXPECT_EQ(again.workflow_files_deleted, 0);
    // Clearing settings reports success even when there was nothing to clear.
    EXPECT_TRUE(again.settings_cleared);
    EXPECT_EQ(again.recent_entries_cleared, 0);
}

TEST(ResetLoomtideData, FolderWithOtherFilesStays) {
    TempSettings temp;
    const fs::path base = temp.dir / "Loomtide";
    write_file(base / "workflows.json", "[]");
    write_file(base / "my notes.txt", "mine");
    // An extra suffix after .tmp makes it not one of the program's temporaries, so the count is
    // just the automation file.
    write_file(base / ".loomtide-workflows-x.tmp.bak", "not ours");
    const DeletionResult result = reset_loomtide_data(base, std::nullopt, &temp.settings);
    EXPECT_EQ(result.workflow_files_deleted, 1);
    EXPECT_EQ(read_file(base / "my notes.txt"), "mine");
    EXPECT_TRUE(fs::exists(base / ".loomtide-workflows-x.tmp.bak"));
}

TEST(ResetLoomtideData, AutomationFileElsewhereSparesTheBaseFoldersTemporaries) {
    TempSettings temp;
    const fs::path base = temp.dir / "Loomtide";
    write_file(base / ".loomtide-workflows-abc.tmp", "left over");
    write_file(temp.dir / "other" / "workflows.json", "[]");
    // With the automation file given elsewhere, only that file is counted (1), and the temporaries
    // under base are left alone.
    const DeletionResult result = reset_loomtide_data(base, temp.dir / "other" / "workflows.json", &temp.settings);
    EXPECT_EQ(result.workflow_files_deleted, 1);
    EXPECT_FALSE(fs::exists(temp.dir / "other" / "workflows.json"));
    EXPECT_TRUE(fs::exists(base / ".loomtide-workflows-abc.tmp"));
}

}  // namespace
}  // namespace loomtide
