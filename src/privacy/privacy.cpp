/*
 * Carries out each deletion with a small set of file helpers: delete_logs detaches the program's
 * log before removing its files, and reset_loomtide_data runs the steps in a fixed order. That
 * order is logs, then the automation file with its damaged copies and the store's temporaries,
 * then the two legacy keys, then all settings, and last the data folder if it is empty. The legacy
 * keys are counted before the settings are wiped, and a folder is only removed once nothing is
 * left in it.
 */
#include "privacy/privacy.h"

#include <QSettings>
#include <QString>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/logging_setup.h"
#include "storage/workflow_store.h"

namespace loomtide {

namespace {

// The same prefix and suffix the workflow store gives its temporary files; a name matches only if
// it has both.
constexpr std::string_view STORE_TEMP_PREFIX = ".loomtide-workflows-";
constexpr std::string_view STORE_TEMP_SUFFIX = ".tmp";

// Deletes a file; one that has disappeared in the meantime counts as deleted. Any other
// refusal propagates as a filesystem_error.
void delete_file(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    // remove reports no error for a path that is already gone, so only real refusals, such as a
    // permission denial, reach the throw.
    if (error && error != std::errc::no_such_file_or_directory) {
        throw std::filesystem::filesystem_error("delete", path, error);
    }
}

bool is_plain_file(const std::filesystem::path& path) {
    std::error_code error;
    // Any error while checking counts as "not a plain file", so the path is skipped rather than
    // raising.
    return std::filesystem::is_regular_file(path, error);
}

void remove_if_empty(const std::filesystem::path& folder) noexcept {
    std::error_code error;
    // Errors are swallowed: a folder that cannot be checked or removed is left in place.
    if (std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error) && !error) {
        std::filesystem::remove(folder, error);
    }
}

bool is_store_temporary(const std::string& name) {
    // The length check comes first so both compares stay in range; with a 20-character prefix and
    // a 4-character suffix, the shortest match is the 24-character name made of the two alone.
    return name.size() >= STORE_TEMP_PREFIX.size() + STORE_TEMP_SUFFIX.size() &&
           name.compare(0, STORE_TEMP_PREFIX.size(), STORE_TEMP_PREFIX) == 0 &&
           name.compare(name.size() - STORE_TEMP_SUFFIX.size(), STORE_TEMP_SUFFIX.size(), STORE_TEMP_SUFFIX) == 0;
}

// Two paths written alike, without resolving links (a trailing separator does not count).
std::filesystem::path as_written(const std::filesystem::path& path) {
    auto normal = path.lexically_normal();
    // Example: "/a/b/" normalises to "/a/b/" with an empty filename, and parent_path gives "/a/b";
    // a bare root has no relative path and is kept.
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

// The application's own settings store when the caller gives none.
template <typename Body>
auto with_settings(QSettings* settings, Body&& body) {
    if (settings) {
        return body(*settings);
    }
    // A default-constructed store, used only for this one call.
    QSettings own;
    return body(own);
}

}  // namespace

void _close_application_log_handlers(const std::filesystem::path& base) {
    std::error_code error;
    const auto log_folder = std::filesystem::weakly_canonical(std::filesystem::absolute(base / "logs", error), error);
    if (error) {
        return;
    }
    const auto attached = attached_log_file();
    if (!attached) {
        return;
    }
    const auto real = std::filesystem::weakly_canonical(*attached, error);
    // Only a log lying directly in the logs folder is detached; one anywhere else stays attached.
    if (error || real.parent_path() != log_folder) {
        return;
    }
    detach_log_file();
}

int delete_logs(std::optional<std::filesystem::path> base) {
    const auto folder = base ? *base : data_directory();
    // Detached first so that the open log file can be deleted and is not written to again
    // afterwards.
    _close_application_log_handlers(folder);
    const auto logs = folder / "logs";
    std::error_code error;
    if (!std::filesystem::is_directory(logs, error)) {
        return 0;
    }
    std::vector<std::filesystem::path> doomed;
    // Matching files are gathered first and deleted after the loop, so the directory is not
    // changed while it is being iterated.
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        if (entry.path().filename().string().rfind(LOG_FILE_NAME, 0) == 0 && is_plain_file(entry.path())) {
            doomed.push_back(entry.path());
        }
    }
    int deleted = 0;
    for (const auto& path : doomed) {
        delete_file(path);
        // A file that vanished meanwhile is still counted, since delete_file treats it as deleted.
        ++deleted;
    }
    remove_if_empty(logs);
    return deleted;
}

int clear_recent_files(QSettings* settings) {
    return with_settings(settings, [](QSettings& store) {
        int present = 0;
        // Both spellings are removed whether present or not; only the ones present are counted, so
        // a store holding just "recentFiles" returns 1.
        for (const char* key : {"recent_files", "recentFiles"}) {
            if (store.contains(QString::fromLatin1(key))) {
                ++present;
            }
            store.remove(QString::fromLatin1(key));
        }
        store.sync();
        return present;
    });
}

void delete_saved_automations(std::optional<std::filesystem::path> path) {
    // Under the store's lock, so that a change another window is making is not written over
    // the empty list afterwards.
    WorkflowStore store(std::move(path));
    store.apply(WorkflowChange::remove_all());
    // The copies of a damaged file hold automations too; the list is empty only without them.
    for (const auto& copy : damaged_copies(store.path)) {
        delete_file(copy);
    }
}

void clear_settings(QSettings* settings) {
    with_settings(settings, [](QSettings& store) {
        store.clear();
        store.sync();
    });
}

DeletionResult reset_loomtide_data(std::optional<std::filesystem::path> base,
                                   std::optional<std::filesystem::path> workflow_path, QSettings* settings) {
    const auto folder = base ? *base : data_directory();
    const auto workflows = workflow_path ? *workflow_path : folder / "workflows.json";
    DeletionResult result;
    result.logs_deleted = delete_logs(folder);

    std::vector<std::filesystem::path> candidates{workflows};
    const std::vector<std::filesystem::path> copies = damaged_copies(workflows);
    candidates.insert(candidates.end(), copies.begin(), copies.end());
    // Temporaries are looked for only when the automation file lies in the data folder; as_written
    // makes "data/" equal "data" but does not resolve links.
    if (as_written(workflows.parent_path()) == as_written(folder)) {
        std::error_code error;
        // With an error code, an unreadable folder yields no entries instead of throwing.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (is_store_temporary(entry.path().filename().string())) {
                candidates.push_back(entry.path());
            }
        }
    }
    for (const auto& candidate : candidates) {
        // A missing or non-regular candidate is skipped and not counted.
        if (is_plain_file(candidate)) {
            delete_file(candidate);
            ++result.workflow_files_deleted;
        }
    }

    // Must run before clear_settings, which would remove the keys and make the count always zero.
    result.recent_entries_cleared = clear_recent_files(settings);
    clear_settings(settings);
    result.settings_cleared = true;
    remove_if_empty(folder);
    return result;
}

}  // namespace loomtide
