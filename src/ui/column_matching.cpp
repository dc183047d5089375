/*
 * Runs an automation once through the caller's own run and, when that run is refused for columns
 * the current table lacks, offers to match them instead of only failing. The refusal is shown as a
 * warning with "Match columns…"; that button opens a match dialog seeded with proposed matches
 * between the automation's column references and the file's columns. The chosen mapping is
 * checked, the automation is rewritten to read the chosen columns and run again through the same
 * `run`, and `update` may then keep the rewritten automation.
 */
#include "ui/column_matching.h"

#include <string>
#include <vector>

#include "core/errors.h"
#include "engine/column_guess.h"
#include "engine/column_mapping.h"
#include "ui/main_window.h"
#include "ui/match_columns_dialog.h"
#include "ui/session.h"

namespace loomtide::ui {

void run_matching_columns(MainWindow& window, const QString& title, const Workflow& workflow,
                          const MatchedRun& matched) {
    std::vector<ColumnMatch> matches;
    std::vector<std::string> file_columns;
    try {
        // The first attempt reports 0 mapped columns; a run that succeeds returns here without any
        // dialog.
        matched.run(workflow, 0);
        return;
    } catch (const MissingColumnError& refusal) {
        const std::optional<Table>& table = window.session().dataframe;
        // With no table loaded, or for any kind other than "steps", the refusal propagates
        // unchanged to the caller.
        if (!table || workflow.kind != "steps") {
            throw;
        }
        file_columns = table->names();
        matches = propose_column_matches(workflow, file_columns);
        // A column that an earlier step took away is a fault of the automation, not of the file.
        if (matches.empty()) {
            throw;
        }
        // OK, Escape or closing the box ends here quietly, since the warning has already shown the
        // refusal.
        if (!window.dialogs().warning_with_action(&window, title, QString::fromStdString(refusal.what()),
                                                  QStringLiteral("Match columns…"))) {
            return;
        }
    }
    // Passing whether `update` is set lets the dialog offer run-and-update only when there is an
    // automation to keep.
    MatchColumnsDialog dialog(matches, file_columns, static_cast<bool>(matched.update), &window);
    if (window.dialogs().exec_dialog(dialog) != QDialog::Accepted ||
        dialog.choice() == MatchColumnsDialog::Choice::cancel) {
        return;
    }
    const ColumnMapping mapping = dialog.mapping();
    // The mapping is checked against the automation and the file's columns before anything is
    // renamed or run.
    check_column_mapping(workflow, mapping, file_columns);
    const Workflow renamed = rename_column_references(workflow, mapping);
    matched.run(renamed, mapping.size());
    // `update` is reached only after the renamed run returned, so a run that throws leaves the
    // kept automation as it was.
    if (dialog.choice() == MatchColumnsDialog::Choice::run_and_update && matched.update) {
        matched.update(renamed);
    }
}

}  // namespace loomtide::ui
