#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models.h"
#include "storage/workflow_change.h"
#include "storage/workflow_file_lock.h"

// The saved automations: one JSON file, "workflows.json" in the data folder. Several windows
// and command-line runs may change it at once: each change is merged into the file as it is at
// that moment, under the file's lock, and the file is replaced whole and atomically.
namespace loomtide {

class WorkflowStore {
public:
    /// Without a path the store uses "workflows.json" in the data folder. Touches no file.
    /// `lock_wait` is how long a change waits for another process's change.
    explicit WorkflowStore(std::optional<std::filesystem::path> path = std::nullopt,
                           std::chrono::milliseconds lock_wait = WORKFLOW_LOCK_WAIT);

    std::filesystem::path path;

    /// The stored automations in order; the starter automation alone when there is no file yet
    /// (nothing is written then). Any failure with a file present raises WorkflowError; a copy
    /// of a damaged file is kept beside it first, so a later save cannot lose it.
    std::vector<Workflow> load() const;

    /// Replaces the file's content with the list, atomically: the old file stays exactly as it
    /// was when anything fails. Raises WorkflowError. It overwrites what other processes saved
    /// in the meantime; a change of one automation goes through `apply`.
    void save_all(const std::vector<Workflow>& workflows) const;

    /// Makes one change to the file as it is now, under its lock: reads it (as `load` does),
    /// applies the changes still pending from failed writes and then `change`, and writes the
    /// list atomically. Returns the list now on disk. Raises WorkflowError: the lock's busy
    /// message after the wait, the damaged-file message of `load`, the change's conflict message
    /// (see `apply_change`), and the messages of `save_all`. A change whose write failed, or
    /// that found the file busy, stays pending and is written with the next change that
    /// succeeds; a refused change is not kept. A pending change whose automation has gone from
    /// the file is dropped with its conflict message, and nothing is written then. Emptying the
    /// list does not read the file, so a damaged file can still be emptied.
    std::vector<Workflow> apply(const WorkflowChange& change);

    /// Whether changes wait for a successful write.
    bool has_pending_changes() const noexcept { return !pending_.empty(); }
    /// Drops the changes waiting for a write: once the user has deleted every automation, none
    /// of them may come back with a later change.
    void forget_pending_changes() noexcept { pending_.clear(); }

private:
    std::chrono::milliseconds lock_wait_;
    std::vector<WorkflowChange> pending_;
};

/// `apply` for an automation file the user named rather than the store's own: read as
/// `read_workflow_file` with one stored automation taken as a list of it, and written as the
/// store writes, as a list. Nothing is kept pending.
std::vector<Workflow> apply_to_workflow_file(const std::filesystem::path& path, const WorkflowChange& change);

/// The automations of a file in the stored form, read with the checks of `load` and failing
/// with its one message, but with no starter for a missing file and nothing written beside it.
/// With `single_object_allowed`, a root that is one stored automation reads as a list of it.
std::vector<Workflow> read_workflow_file(const std::filesystem::path& path, bool single_object_allowed = false);

/// The copies of damaged automation files that `load` kept beside `path`
/// ("workflows.json.damaged-YYYYMMDD-HHMMSS", with "-N" when one second saw several), in no
/// particular order. They hold the user's automations, so deleting those deletes these too.
std::vector<std::filesystem::path> damaged_copies(const std::filesystem::path& path);

/// The automations of an automation file's bytes, with the checks of `read_workflow_file`:
/// UTF-8 without a byte-order mark, at most MAX_WORKFLOW_BYTES, a JSON array of at most
/// MAX_WORKFLOWS stored automations. Raises WorkflowError from a refused automation and
/// std::runtime_error for the rest; the store turns both into its damaged-file message.
std::vector<Workflow> workflows_from_text(std::string_view bytes, bool single_object_allowed = false);

/// A new "Clean French Orders" automation of five steps, built afresh on every call.
Workflow starter_workflow();

/// An independent copy (through the stored form) under `name`, taken as given.
Workflow duplicate_workflow(const Workflow& workflow, const std::string& name);

/// The text the store writes for a list, with line feeds: two-space indentation, non-ASCII as
/// itself, no final line break. Raises WorkflowError from the definition checks.
std::string workflows_json_text(const std::vector<Workflow>& workflows);

}  // namespace loomtide
