/*
 * Builds the four kinds of change and applies one to a list. An add or remove_all acts without
 * looking at the list's contents. A replace or remove first finds the first automation equal to
 * `before`, and throws before changing anything if none is found.
 */
#include "storage/workflow_change.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "core/errors.h"

namespace loomtide {

WorkflowChange WorkflowChange::add(Workflow workflow) {
    return {Kind::add, std::nullopt, std::move(workflow)};
}

WorkflowChange WorkflowChange::replace(Workflow before, Workflow after) {
    return {Kind::replace, std::move(before), std::move(after)};
}

WorkflowChange WorkflowChange::remove(Workflow before) {
    return {Kind::remove, std::move(before), std::nullopt};
}

WorkflowChange WorkflowChange::remove_all() {
    return {Kind::remove_all, std::nullopt, std::nullopt};
}

void apply_change(std::vector<Workflow>& workflows, const WorkflowChange& change) {
    switch (change.kind) {
        case WorkflowChange::Kind::add:
            // The factories give every kind the automations it needs.
            assert(change.after);
            // Copied, because the change is const and may be applied again.
            workflows.push_back(*change.after);
            return;
        case WorkflowChange::Kind::remove_all:
            workflows.clear();
            return;
        case WorkflowChange::Kind::replace:
        case WorkflowChange::Kind::remove:
            break;
    }
    assert(change.before && (change.kind == WorkflowChange::Kind::remove || change.after));
    // Identical automations are interchangeable, so the first one found is the one meant.
    const auto found = std::find(workflows.begin(), workflows.end(), *change.before);
    if (found == workflows.end()) {
        throw WorkflowError("\u201c" + change.before->name +
                            "\u201d was changed in another Loomtide window, so your change was not saved. Your "
                            "version is still here.");
    }
    // The replacement keeps the position of the automation it replaces.
    if (change.kind == WorkflowChange::Kind::replace) {
        *found = *change.after;
    } else {
        workflows.erase(found);
    }
}

}  // namespace loomtide
