#include "ui/saved_automations.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/text.h"
#include "ui/session.h"

namespace loomtide::ui {

SavedAutomations::SavedAutomations(Session& session) : session_(session) {}

void SavedAutomations::load() {
    // Taken before reading: a replacement while reading is then seen by the next check.
    last_seen_ = stamp_now();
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

bool SavedAutomations::read_again_if_replaced() {
    if (stamp_now() == last_seen_) {
        return false;
    }
    load();
    return true;
}

void SavedAutomations::apply(const WorkflowChange& change) {
    std::vector<Workflow> on_disk = session_.store.apply(change);
    // This window's own write is no news to it.
    last_seen_ = stamp_now();
    session_.set_workflows(std::move(on_disk));
}

void SavedAutomations::upsert(const Workflow& workflow) {
    const std::vector<Workflow>& workflows = session_.workflows();
    const std::string folded = case_fold(workflow.name);
    const auto same_name = std::find_if(workflows.begin(), workflows.end(),
                                        [&](const Workflow& saved) { return case_fold(saved.name) == folded; });
    apply(same_name != workflows.end() ? WorkflowChange::replace(*same_name, workflow) : WorkflowChange::add(workflow));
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

SavedAutomations::FileStamp SavedAutomations::stamp_now() const {
    struct stat status {};
    if (::stat(session_.store.path.c_str(), &status) != 0) {
        return {};
    }
    return {.present = true,
            .device = static_cast<std::uint64_t>(status.st_dev),
            .inode = static_cast<std::uint64_t>(status.st_ino),
            .modified_ns = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            .size = static_cast<std::int64_t>(status.st_size)};
}

}  // namespace loomtide::ui
