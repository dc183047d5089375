#pragma once

#include <string>
#include <vector>

#include "core/models.h"

namespace loomtide::ui {

class Session;

/// The saved automations as the window changes them: loaded from the store, and every change made
/// in memory first and then written whole. A write that fails leaves the change in memory (the
/// next successful write stores it) and the shown lists as they were.
class SavedAutomations {
public:
    explicit SavedAutomations(Session& session);

    /// Loads the saved automations from the store into the session. A failure leaves an empty
    /// list and raises the error for the caller to report.
    void load();
    /// Takes `workflows` as the list in memory, writes it whole and tells every page that shows it.
    void write(std::vector<Workflow> workflows);
    /// Stores `workflow`, replacing in place the first automation of the same name (under case
    /// folding, whatever its kind) or appending it; then writes the list. Raises WorkflowError when
    /// the write fails, after the list in memory has changed.
    void upsert(const Workflow& workflow);
    /// `base`, or "{base} 2", "{base} 3"... : the first name no automation has under case folding.
    std::string unique_name(const std::string& base) const;

private:
    Session& session_;
};

}  // namespace loomtide::ui
