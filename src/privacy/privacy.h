#pragma once

#include <filesystem>
#include <optional>

class QSettings;

// Deleting what the program itself stored about the user's work: its log files, two legacy
// settings keys, the saved automations and all its settings. Nothing outside the names listed
// here is ever touched. A file the system refuses to delete ends the operation with a
// std::filesystem::filesystem_error; what was deleted before stays deleted.
namespace loomtide {

/// What the full reset deleted.
struct DeletionResult {
    int logs_deleted = 0;
    // the automation file, the copies kept of it when it was damaged, and leftover temporary files
    // of the store
    int workflow_files_deleted = 0;
    bool settings_cleared = false;
    int recent_entries_cleared = 0;  // how many of the two legacy recent-file keys were present
};

/// Detaches and closes the program's log file when it lies in "logs" under `base`.
void _close_application_log_handlers(const std::filesystem::path& base);

/// Closes the log file, then deletes the files "loomtide.log*" in "logs" under `base` (default:
/// the data folder) and the folder itself when it is then empty. Returns how many files went.
int delete_logs(std::optional<std::filesystem::path> base = {});

/// Removes the legacy keys "recent_files" and "recentFiles"; returns how many were present.
/// Without a settings store, the application's own.
int clear_recent_files(QSettings* settings = nullptr);

/// Saves an empty list to the automation file (default: the store's), so the next start shows
/// no automations, then deletes the copies kept of it when it was damaged. Raises the store's
/// WorkflowError, with nothing deleted.
void delete_saved_automations(std::optional<std::filesystem::path> path = {});

/// Removes every key of the settings store (default: the application's own).
void clear_settings(QSettings* settings = nullptr);

/// Deletes the logs, the automation file (default "workflows.json" in `base`) with the copies
/// kept of it when it was damaged and the store's leftover temporary files, the legacy keys and
/// all settings, then `base` itself when empty.
DeletionResult reset_loomtide_data(std::optional<std::filesystem::path> base = {},
                                   std::optional<std::filesystem::path> workflow_path = {},
                                   QSettings* settings = nullptr);

}  // namespace loomtide
