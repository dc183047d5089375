#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/models.h"
#include "storage/workflow_change.h"

namespace loomtide::ui {

class Session;

/// The saved automations as the window changes them. Other windows and command-line runs change
/// the same file, so every change is one `WorkflowChange` built from the list as this window last
/// read it and merged into the file as it is; the window then shows the list now on disk.
class SavedAutomations {
public:
    explicit SavedAutomations(Session& session);

    /// Loads the saved automations from the store into the session. A failure leaves an empty
    /// list and raises the error for the caller to report.
    void load();
    /// Loads the list again when the file was replaced since this window last read or wrote it
    /// (another window or run saved), and tells whether it did. Fails as `load`, once per
    /// replacement.
    bool read_again_if_replaced();
    /// Makes `change` in the file and shows the list now on disk. Raises WorkflowError and then
    /// leaves the shown list as it was: an automation changed elsewhere refuses the change with
    /// its conflict message; a change whose write failed waits in the store for the next write.
    void apply(const WorkflowChange& change);
    /// Stores `workflow` in the place of the first automation of the same name (under case
    /// folding, whatever its kind) or after the others.
    void upsert(const Workflow& workflow);
    /// `base`, or "{base} 2", "{base} 3"... : the first name no automation has under case folding.
    std::string unique_name(const std::string& base) const;

private:
    /// What tells one version of the file from another: every save replaces the file whole, so
    /// a replacement comes with a new file and a new modification time.
    struct FileStamp {
        bool present = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t modified_ns = 0;
        std::int64_t size = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp stamp_now() const;

    Session& session_;
    FileStamp last_seen_;
};

}  // namespace loomtide::ui
