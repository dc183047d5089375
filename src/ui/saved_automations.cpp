#include "ui/saved_automations.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/text.h"
#include "ui/session.h"

namespace loomtide::ui {

SavedAutomations::SavedAutomations(Session& session) : session_(session) {}

void SavedAutomations::load() {
    std::vector<Workflow> loaded;
    try {
        loaded = session_.store.load();
    } catch (...) {
        // The program goes on with an empty list; the store has kept a copy of the damaged file.
        session_.set_workflows({});
        throw;
    }
    session_.set_workflows(std::move(loaded));
}

void SavedAutomations::write(std::vector<Workflow> workflows) {
    // The change stays in memory even when the write fails; the rows keep showing the list as it
    // was last written until a write succeeds.
    session_.replace_workflows_quietly(std::move(workflows));
    session_.store.save_all(session_.workflows());
    session_.announce_workflows();
}

void SavedAutomations::upsert(const Workflow& workflow) {
    std::vector<Workflow> workflows = session_.workflows();
    const std::string folded = case_fold(workflow.name);
    const auto same_name = std::find_if(workflows.begin(), workflows.end(),
                                        [&](const Workflow& saved) { return case_fold(saved.name) == folded; });
    if (same_name != workflows.end()) {
        *same_name = workflow;
    } else {
        workflows.push_back(workflow);
    }
    write(std::move(workflows));
}

std::string SavedAutomations::unique_name(const std::string& base) const {
    std::unordered_set<std::string> taken;
    for (const Workflow& workflow : session_.workflows()) {
        taken.insert(case_fold(workflow.name));
    }
    std::string candidate = base;
    // At most MAX_WORKFLOWS names are taken, so a free number is found within that many tries.
    for (std::size_t number = 2; taken.contains(case_fold(candidate)); ++number) {
        candidate = base + " " + std::to_string(number);
    }
    return candidate;
}

}  // namespace loomtide::ui
