#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models.h"

// The saved automations: one JSON file, "workflows.json" in the data folder, read whole at
// start-up and replaced whole and atomically after every change.
namespace loomtide {

class WorkflowStore {
public:
    /// Without a path the store uses "workflows.json" in the data folder. Touches no file.
    explicit WorkflowStore(std::optional<std::filesystem::path> path = std::nullopt);

    std::filesystem::path path;

    /// The stored automations in order; the starter automation alone when there is no file yet
    /// (nothing is written then). Any failure with a file present raises WorkflowError; a copy
    /// of a damaged file is kept beside it first, so a later save cannot lose it.
    std::vector<Workflow> load() const;

    /// Replaces the file's content with the list, atomically: the old file stays exactly as it
    /// was when anything fails. Raises WorkflowError.
    void save_all(const std::vector<Workflow>& workflows) const;
};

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
