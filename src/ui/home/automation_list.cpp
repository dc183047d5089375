#include "ui/home/automation_list.h"

#include <cstdlib>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "storage/workflow_store.h"
#include "ui/dialog_service.h"
#include "ui/page_texts.h"
#include "ui/paths.h"
#include "ui/saved_automations.h"
#include "ui/session.h"
#include "ui/trimmed.h"
#include "ui/widgets/named_widgets.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

AutomationList::AutomationList(WindowFrame& window, QWidget* parent)
    : QWidget(parent), window_(window), session_(window.session()) {
    build();
    // Every page that shows the list follows the session; the editor's choice does the same.
    connect(&session_, &Session::workflows_changed, this, &AutomationList::redraw_list);
}

void AutomationList::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* section = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    titles->addWidget(named_label(QStringLiteral("YOUR AUTOMATIONS"), "eyebrow", this));
    titles->addWidget(named_label(QStringLiteral("Ready whenever the next file arrives."), "sectionHint", this));
    section->addLayout(titles);
    section->addStretch();
    auto* advanced = named_button(QStringLiteral("Advanced editor"), "quietButton", this);
    connect(advanced, &QPushButton::clicked, this, &AutomationList::editor_requested);
    section->addWidget(advanced);
    layout->addLayout(section);

    automation_list = new QListWidget(this);
    automation_list->setSpacing(4);
    // Room for one automation: the list grows with the window, and at the window's opening size
    // the whole page fits without scrolling.
    automation_list->setMinimumHeight(48);
    connect(automation_list, &QListWidget::itemDoubleClicked, this, &AutomationList::run_selected);
    layout->addWidget(automation_list, 1);

    auto* buttons = new QHBoxLayout();
    run_button = named_button(QStringLiteral("Run on a file"), "primary", this);
    rename_button = named_button(QStringLiteral("Rename"), "softButton", this);
    copy_button = named_button(QStringLiteral("Make a copy"), "softButton", this);
    delete_button = named_button(QStringLiteral("Delete"), "dangerQuiet", this);
    connect(run_button, &QPushButton::clicked, this, &AutomationList::run_selected);
    connect(rename_button, &QPushButton::clicked, this, &AutomationList::rename_selected);
    connect(copy_button, &QPushButton::clicked, this, &AutomationList::duplicate_selected);
    connect(delete_button, &QPushButton::clicked, this, &AutomationList::delete_selected);
    for (QPushButton* button : {run_button, rename_button, copy_button, delete_button}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

void AutomationList::redraw_list() {
    const int selected = selected_row() ? automation_list->currentRow() : -1;
    const QString selected_name = selected >= 0 ? automation_list->item(selected)->text() : QString();
    automation_list->clear();
    for (const Workflow& workflow : session_.workflows()) {
        automation_list->addItem(QString::fromStdString(workflow.name));
    }
    // The list is read again whenever another window saves, so a selection whose automation is
    // still listed stays: the row of that name nearest to where it was. Otherwise the list has no
    // current row, and the buttons act only after the user selects again.
    int kept = -1;
    for (int row = 0; row < automation_list->count(); ++row) {
        if (automation_list->item(row)->text() == selected_name &&
            (kept < 0 || std::abs(row - selected) < std::abs(kept - selected))) {
            kept = row;
        }
    }
    automation_list->setCurrentRow(kept);
}

std::optional<std::size_t> AutomationList::selected_row() const {
    const QList<QListWidgetItem*> selected = automation_list->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const int row = automation_list->row(selected.first());
    if (row < 0 || static_cast<std::size_t>(row) >= session_.workflows().size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row);
}

void AutomationList::run_selected() {
    window_.guarded("run_automation_unexpected", QStringLiteral("This automation can't run"), [this] {
        const std::optional<std::size_t> row = selected_row();
        if (!row) {
            window_.error(QStringLiteral("Choose an automation"), QStringLiteral("Select an automation to run."));
            return;
        }
        // A copy: the list may change while the run asks its questions.
        const Workflow workflow = session_.workflows()[*row];
        if (workflow.kind != "steps") {
            emit guided_automation_chosen(workflow);
            return;
        }
        Workbench& workbench = window_.workbench();
        const std::optional<QString> chosen = workbench.choose_file(QStringLiteral("Choose this week's file"));
        if (!chosen) {
            return;
        }
        const std::filesystem::path path = to_path(*chosen);
        const SheetChoice sheet = workbench.choose_sheet(path);
        if (sheet.cancelled) {
            return;
        }
        workbench.open_file(path, sheet.sheet);
        workbench.run_matching_columns(
            QStringLiteral("This automation can't run"), workflow,
            {.run =
                 [this, &workbench](const Workflow& run, std::size_t mapped) {
                     workbench.run_steps(run, mapped);
                     window_.show_page(Page::workspace);
                 },
             .update = [this, workflow](const Workflow& matched) { keep_matched(workflow, matched); }});
    });
}

void AutomationList::keep_matched(const Workflow& run, const Workflow& matched) {
    // The run has already shown its result; a failed write is reported on its own.
    try {
        window_.automations().apply(WorkflowChange::replace(run, matched));
    } catch (const LoomtideError& failure) {
        window_.error(QString::fromUtf8(SAVE_AUTOMATION_FAILED_TITLE), QString::fromStdString(failure.what()));
        return;
    }
    window_.show_status(QStringLiteral("Automation \u201c%1\u201d now reads the matched columns.")
                            .arg(QString::fromStdString(matched.name)),
                        6000);
}

void AutomationList::rename_selected() {
    window_.guarded("rename_automation_unexpected", QString::fromUtf8(SAVE_AUTOMATION_FAILED_TITLE), [this] {
        const std::optional<std::size_t> row = selected_row();
        if (!row) {
            return;
        }
        // A copy: the list may be read again while the dialog is open.
        const Workflow before = session_.workflows()[*row];
        const std::optional<QString> typed =
            window_.dialogs().text_input(window_.dialog_parent(), QStringLiteral("Rename automation"),
                                         QStringLiteral("New name"), QString::fromStdString(before.name));
        const std::optional<std::string> name = typed ? trimmed_name(*typed) : std::nullopt;
        if (!name) {
            return;
        }
        // Two automations may share a name: remembering under it later replaces the first one.
        Workflow renamed = before;
        renamed.name = *name;
        window_.automations().apply(WorkflowChange::replace(before, std::move(renamed)));
    });
}

void AutomationList::duplicate_selected() {
    window_.guarded("copy_automation_unexpected", QString::fromUtf8(SAVE_AUTOMATION_FAILED_TITLE), [this] {
        const std::optional<std::size_t> row = selected_row();
        if (!row) {
            return;
        }
        const Workflow& source = session_.workflows()[*row];
        // The copy passes through the stored form, so an automation that fails its definition
        // check raises here and nothing is appended.
        Workflow copy = duplicate_workflow(source, window_.automations().unique_name(source.name + " copy"));
        window_.automations().apply(WorkflowChange::add(std::move(copy)));
    });
}

void AutomationList::delete_selected() {
    window_.guarded("delete_automation_unexpected", QString::fromUtf8(SAVE_AUTOMATION_FAILED_TITLE), [this] {
        const std::optional<std::size_t> row = selected_row();
        if (!row) {
            return;
        }
        // A copy: the list may be read again while the question is open.
        const Workflow doomed = session_.workflows()[*row];
        const auto answer = window_.dialogs().question(
            window_.dialog_parent(), QStringLiteral("Delete automation"),
            QStringLiteral("Delete \u201c%1\u201d?").arg(QString::fromStdString(doomed.name)));
        if (answer != QMessageBox::Yes) {
            return;
        }
        window_.automations().apply(WorkflowChange::remove(doomed));
    });
}

}  // namespace loomtide::ui
