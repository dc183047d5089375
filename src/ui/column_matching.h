#pragma once

#include <cstddef>
#include <functional>

#include <QString>

#include "core/models.h"

namespace loomtide::ui {

class MainWindow;

/// The two things a refused run may do once the user has matched the missing columns.
struct MatchedRun {
    /// Runs an automation the caller's own way (the workspace's run, the editor's run), counting
    /// the columns a mapping changed (0 for a run without one) for its log line.
    std::function<void(const Workflow& workflow, std::size_t mapped_columns)> run;
    /// Keeps the matched automation in place of the one that was refused, after it ran; empty
    /// when there is nothing to keep (the demo), which leaves only "Run once".
    std::function<void(const Workflow& workflow)> update;
};

/// Runs `workflow` through `matched.run`. When the run is refused because the current table lacks
/// columns that the automation reads, the refusal is shown under `title` exactly as any warning,
/// with "Match columns…" beside OK; that button opens the match dialog, and a match runs the
/// automation rewritten to read the chosen columns, through the same run. Every other failure,
/// and a refusal that no match can mend, propagates to the caller unchanged.
void run_matching_columns(MainWindow& window, const QString& title, const Workflow& workflow,
                          const MatchedRun& matched);

}  // namespace loomtide::ui
