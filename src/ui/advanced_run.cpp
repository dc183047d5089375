// Running the editor's steps: the whole automation, or a preview up to the selected step.
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTabWidget>
#include <QUndoStack>

#include "engine/runner.h"
#include "ui/advanced_page.h"
#include "ui/busy_cursor.h"
#include "ui/dialog_service.h"
#include "ui/editor_preview.h"
#include "ui/session.h"
#include "ui/step_editor.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

Workflow AdvancedPage::_draft(std::size_t step_count, const QString& name) const {
    Workflow draft;
    draft.name = name.toStdString();
    draft.kind = "steps";
    draft.actions.assign(session_.actions.begin(), session_.actions.begin() + static_cast<std::ptrdiff_t>(step_count));
    return draft;
}

QString AdvancedPage::_run_name() const {
    // Untrimmed: a name of spaces is refused by the run with the invalid-name message.
    return name_edit->text().isEmpty() ? QStringLiteral("Draft") : name_edit->text();
}

void AdvancedPage::run_advanced() {
    window_.guarded("run_advanced_unexpected", QStringLiteral("This automation can't run"), [this] {
        window_.workbench().run_matching_columns(
            QStringLiteral("This automation can't run"), _draft(session_.actions.size(), _run_name()),
            {.run = [this](const Workflow& workflow, std::size_t) { _run_draft(workflow); },
             .update = [this](const Workflow& matched) { steps->take_matched_steps(matched); }});
    });
}

void AdvancedPage::_run_draft(const Workflow& workflow) {
    std::optional<RunResult> outcome;
    {
        BusyCursor busy;
        outcome = run(session_.dataframe, workflow);
    }
    preview->show_outcome(outcome->dataframe, QStringLiteral("Automation completed"), outcome->statistics);
    // "Save result…" saves this table; the workspace's summary and buttons stay as they are.
    session_.set_result(std::move(outcome->dataframe));
}

void AdvancedPage::preview_to_here() {
    window_.guarded("preview_steps_unexpected", QStringLiteral("Unable to preview this step"), [this] {
        const int row = steps->selected_row();
        if (!session_.dataframe || row < 0) {
            return;
        }
        const std::size_t through = static_cast<std::size_t>(row) + 1;
        std::optional<RunResult> outcome;
        {
            BusyCursor busy;
            outcome = run(session_.dataframe, _draft(through, _run_name()));
        }
        // Only shown: the result to save, the unsaved marker and the steps stay as they were.
        preview->show_outcome(outcome->dataframe,
                              QStringLiteral("Preview after step %1 of %2").arg(through).arg(session_.actions.size()),
                              outcome->statistics);
    });
}

}  // namespace loomtide::ui
