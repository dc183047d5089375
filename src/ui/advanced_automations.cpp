// The advanced editor's automation: choosing a saved one or a new one, and saving it.
#include <QComboBox>
#include <QLineEdit>
#include <QUndoStack>

#include "ui/advanced_page.h"
#include "ui/dialog_service.h"
#include "ui/saved_automations.h"
#include "ui/session.h"
#include "ui/step_editor.h"
#include "ui/trimmed.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

void AdvancedPage::_rebuild_workflow_choice() {
    // Rebuilt without telling the editor: its steps and name stay as they are.
    const QSignalBlocker quiet(workflow_combo);
    workflow_combo->clear();
    workflow_combo->addItem(QStringLiteral("New automation"));
    for (const Workflow& workflow : session_.workflows()) {
        workflow_combo->addItem(QString::fromStdString(workflow.name));
    }
}

void AdvancedPage::_load_steps(std::vector<Action> loaded, const QString& name) {
    session_.actions = std::move(loaded);
    name_edit->setText(name);
    steps->refresh_actions();
    session_.set_dirty(false);
    unsaved->clear();
    _reset_history();
}

void AdvancedPage::_workflow_changed(int index) {
    window_.guarded("workflow_changed_unexpected", QStringLiteral("Unable to open this automation"), [&] {
        // Choosing discards unsaved changes without asking.
        const std::vector<Workflow>& workflows = session_.workflows();
        if (index <= 0 || static_cast<std::size_t>(index) > workflows.size()) {
            _load_steps({}, QString());
            return;
        }
        const Workflow& chosen = workflows[static_cast<std::size_t>(index) - 1];
        if (chosen.kind != "steps") {
            window_.error(QStringLiteral("Use Simple mode"),
                          QStringLiteral("This guided automation is configured from the home screen."));
            return;
        }
        _load_steps(chosen.actions, QString::fromStdString(chosen.name));
    });
}

void AdvancedPage::save_advanced() {
    const QString name = trimmed(name_edit->text());
    if (name.isEmpty() || session_.actions.empty()) {
        window_.error(QStringLiteral("Automation incomplete"),
                      QStringLiteral("Enter a name and add at least one step."));
        return;
    }
    Workflow workflow;
    workflow.name = name.toStdString();
    workflow.actions = session_.actions;
    workflow.kind = "steps";
    const bool saved = window_.guarded("save_advanced_unexpected", QStringLiteral("Unable to save automation"), [&] {
        // An automation the rules refuse never enters the list, so it cannot block later saves.
        validate_workflow_definition(workflow);
        window_.automations().upsert(workflow);
    });
    if (!saved) {
        return;
    }
    _mark_saved();
    window_.show_status(QStringLiteral("Automation saved."), 5000);
}

}  // namespace loomtide::ui
