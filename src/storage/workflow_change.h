#pragma once

#include <optional>
#include <vector>

#include "core/models.h"

// One change of the saved automations, made by one window or run and merged into the file as it
// is when the change is written. The stored form has no identifier and names may repeat, so a
// change finds the automation it is about by the automation as its maker last read it: its
// name and its whole stored content.
namespace loomtide {

struct WorkflowChange {
    enum class Kind { add, replace, remove, remove_all };

    Kind kind = Kind::add;
    std::optional<Workflow> before;  // replace, remove: the automation as last read
    std::optional<Workflow> after;   // add, replace: the automation as it is to be stored

    /// Appends `workflow` at the end (a new automation, a copy).
    static WorkflowChange add(Workflow workflow);
    /// Puts `after` in the place of `before` (a rename, an edit, a matched run).
    static WorkflowChange replace(Workflow before, Workflow after);
    /// Removes `before`.
    static WorkflowChange remove(Workflow before);
    /// Empties the list, whatever it holds.
    static WorkflowChange remove_all();
};

/// Applies `change` to `workflows`. A replace or removal whose automation is not in the list (no
/// automation with the same name and content) raises WorkflowError "“{name}” was changed in
/// another Loomtide window, so your change was not saved. Your version is still here." and
/// leaves the list as it was.
void apply_change(std::vector<Workflow>& workflows, const WorkflowChange& change);

}  // namespace loomtide
