/*
 * Runs the advanced editor page: a left column with the file bar, the saved-automation choice, the
 * name field, the step editor and the run buttons, beside an EditorPreview on the right. The page
 * keeps the session's steps, the StepEditor undo history and the unsaved marker in agreement. An
 * edit marks the session dirty, and undoing back to the history's clean index with the clean name
 * clears the mark again. Steps come from create_custom, which starts a new automation, or from a
 * saved automation chosen in the combo; choosing another file only restarts the history. Runs and
 * previews build a draft Workflow from the first N session actions: a full run stores its table as
 * the session's result, while a preview only shows it.
 */
#include "ui/editor/advanced_page.h"

#include <algorithm>
#include <utility>

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include "core/errors.h"
#include "engine/column_check.h"
#include "engine/runner.h"
#include "file_io/reading.h"
#include "ui/busy_cursor.h"
#include "ui/dialog_service.h"
#include "ui/dialogs/action_dialog.h"
#include "ui/editor/editor_file_bar.h"
#include "ui/editor/editor_preview.h"
#include "ui/editor/step_editor.h"
#include "ui/page_texts.h"
#include "ui/paths.h"
#include "ui/saved_automations.h"
#include "ui/session.h"
#include "ui/trimmed.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/named_widgets.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

namespace {

// Shown by show_dirty and mark_dirty; cleared with an empty text when the state is clean again.
constexpr const char* UNSAVED_TEXT = "\u25cf Unsaved changes";

/// The first things a new custom automation can do, and the kind of step each one starts with.
struct FirstStep {
    const char* choice;
    const char* type;
};
// The order matters: create_custom builds its choice list in this order and picks the step kind by
// the position of the chosen text, so "Organize data" at position 4 starts a "sort" step.
constexpr FirstStep FIRST_STEPS[] = {
    {"Clean data", "remove_empty_rows"},         {"Keep or remove rows", "filter"}, {"Change columns", "keep_columns"},
    {"Calculate something", "calculate_column"}, {"Organize data", "sort"},
};

}  // namespace

AdvancedPage::AdvancedPage(WindowFrame& window, QWidget* parent)
    : QWidget(parent), window_(window), session_(window.session()) {
    // The widgets must exist before the connections below, which take the pointers steps,
    // workflow_combo and the rest from build().
    build();
    connect(&session_, &Session::workflows_changed, this, &AdvancedPage::rebuild_workflow_choice);
    connect(&session_, &Session::dirty_changed, this, &AdvancedPage::show_dirty);
    connect(steps, &StepEditor::history_moved, this, &AdvancedPage::history_moved);
    connect(steps, &StepEditor::steps_redrawn, this, &AdvancedPage::update_advanced_run);
    // Fills the combo once at start, since workflows_changed only fires on later changes.
    rebuild_workflow_choice();
}

void AdvancedPage::build() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(build_steps_column(), 1);
    // Built after the steps column, so the file bar's lambdas, which use preview, may only run
    // once construction is done.
    preview = new EditorPreview(window_, this);
    layout->addWidget(preview, 2);
}

QWidget* AdvancedPage::build_steps_column() {
    auto* column = new QWidget(this);
    auto* steps_layout = new QVBoxLayout(column);
    steps_layout->setContentsMargins(0, 0, 0, 0);
    steps_layout->setSpacing(6);

    // The unsaved marker shares the first row, where it takes no room from the fields below.
    auto* top = new QHBoxLayout();
    back_btn = named_button(QStringLiteral("\u2190  Back to simple mode"), "quietButton", column);
    connect(back_btn, &QPushButton::clicked, this, &AdvancedPage::leave_advanced);
    top->addWidget(back_btn);
    top->addStretch();
    unsaved = new QLabel(column);
    unsaved->setObjectName(QStringLiteral("unsaved"));
    top->addWidget(unsaved);
    steps_layout->addLayout(top);
    auto* eyebrow = new QLabel(QStringLiteral("ADVANCED EDITOR"), column);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    steps_layout->addWidget(eyebrow);

    file_bar = new EditorFileBar(window_, column);
    // A new file starts a new undo history, and the name as it stands becomes the clean name.
    connect(file_bar, &EditorFileBar::file_chosen, this, &AdvancedPage::reset_history);
    // The preview column is built after this one: it is looked up when the signal comes.
    connect(file_bar, &EditorFileBar::reading, this, [this] { preview->clear_original(); });
    connect(file_bar, &EditorFileBar::table_read, this, [this] {
        // table_read is emitted only after read_table has stored the table in the session, so the
        // dereference here has a table to show.
        preview->show_original(*session_.dataframe);
        update_advanced_run();
    });
    steps_layout->addWidget(file_bar);
    workflow_combo = new QComboBox(column);
    // Fired by user choices only while it matters: rebuild_workflow_choice blocks the combo's
    // signals while it refills it.
    connect(workflow_combo, &QComboBox::currentIndexChanged, this, &AdvancedPage::workflow_changed);
    steps_layout->addWidget(workflow_combo);

    name_edit = new QLineEdit(column);
    name_edit->setPlaceholderText(QStringLiteral("Automation name"));
    // textEdited fires only on typing, not on setText, so load_steps can set a loaded name without
    // marking the page dirty.
    connect(name_edit, &QLineEdit::textEdited, this, &AdvancedPage::mark_dirty);
    steps_layout->addWidget(name_edit);

    steps = new StepEditor(window_, column);
    steps_layout->addWidget(steps, 1);

    auto* run_row = new QHBoxLayout();
    run_row->setSpacing(6);
    preview_btn = named_button(QStringLiteral("Preview to here"), "softButton", column);
    save_automation_btn = named_button(QStringLiteral("Save automation"), "softButton", column);
    run_row->addWidget(preview_btn);
    run_row->addWidget(save_automation_btn);
    steps_layout->addLayout(run_row);
    advanced_run = named_button(QStringLiteral("Run automation"), "primary", column);
    // Stays disabled until update_advanced_run finds a table and steps that pass the check.
    advanced_run->setEnabled(false);
    steps_layout->addWidget(advanced_run);

    connect(preview_btn, &QPushButton::clicked, this, &AdvancedPage::preview_to_here);
    connect(save_automation_btn, &QPushButton::clicked, this, &AdvancedPage::save_advanced);
    connect(advanced_run, &QPushButton::clicked, this, &AdvancedPage::run_advanced);
    return column;
}

// Follows the session's dirty_changed signal, so dirtiness set elsewhere shows here too.
void AdvancedPage::show_dirty(bool dirty) {
    unsaved->setText(dirty ? QString::fromUtf8(UNSAVED_TEXT) : QString());
}

// The step list is redrawn from whatever the session holds; reset_history comes last, so the
// cleared name becomes the clean name.
void AdvancedPage::show_empty() {
    preview->show_empty();
    file_bar->show_empty();
    name_edit->clear();
    unsaved->clear();
    steps->refresh_actions();
    reset_history();
}

void AdvancedPage::open_advanced() {
    window_.show_page(Page::advanced);
}

// Called on every typed name change and on history moves away from the clean state; it also
// rechecks whether the steps can still run.
void AdvancedPage::mark_dirty() {
    session_.set_dirty(true);
    unsaved->setText(QString::fromUtf8(UNSAVED_TEXT));
    update_advanced_run();
}

void AdvancedPage::update_advanced_run() {
    // Needs both a table and at least one step: with no file, or with a file and no steps, the
    // button stays disabled.
    bool runnable = session_.dataframe.has_value() && !session_.actions.empty();
    if (runnable) {
        // The library's own check decides, so the button never disagrees with a run.
        try {
            // Checks every step, as a full run would; any LoomtideError thrown by the check
            // disables the button instead of reaching the user.
            validate_workflow(*session_.dataframe, draft(session_.actions.size(), QStringLiteral("Draft")));
        } catch (const LoomtideError&) {
            runnable = false;
        }
    }
    advanced_run->setEnabled(runnable);
}

void AdvancedPage::history_moved() {
    // Clean only when both agree: add a step and undo it with the name unchanged, and the marker
    // goes; undo it after renaming, and the page stays dirty.
    if (steps->history->isClean() && name_edit->text() == clean_name_) {
        session_.set_dirty(false);
        unsaved->clear();
        update_advanced_run();
    } else {
        mark_dirty();
    }
}

// The history's reset looks at the session's dirty flag, so a page already dirty keeps counting as
// unsaved.
void AdvancedPage::reset_history() {
    steps->reset_history();
    clean_name_ = name_edit->text();
}

// setClean makes the current history index the clean one, so later undos past it mark the page
// dirty again.
void AdvancedPage::mark_saved() {
    session_.set_dirty(false);
    unsaved->clear();
    steps->history->setClean();
    clean_name_ = name_edit->text();
}

// The advanced editor's ways in and out, and its file and sheet.
void AdvancedPage::create_custom() {
    // An empty result means the file dialog was cancelled; nothing changes then.
    const std::optional<QString> chosen = window_.workbench().choose_file();
    if (!chosen) {
        return;
    }
    const std::filesystem::path path = to_path(*chosen);
    std::vector<std::string> sheets;
    // The sheets are read here, outside the second guarded call, so a file that cannot be opened
    // ends the flow before any question is asked.
    const bool opened = window_.guarded("create_custom_unexpected", QStringLiteral("Unable to open this file"), [&] {
        // A workbook is read from its first sheet, without asking.
        window_.workbench().open_file(path);
        sheets = list_sheets(path);
    });
    if (!opened) {
        return;
    }
    window_.guarded("create_custom_unexpected", QStringLiteral("Create my own automation"), [&] {
        QStringList choices;
        for (const FirstStep& first : FIRST_STEPS) {
            choices << QString::fromUtf8(first.choice);
        }
        const std::optional<QString> picked =
            window_.dialogs().choose_item(window_.dialog_parent(), QStringLiteral("Create my own automation"),
                                          QStringLiteral("What would you like Loomtide to do first?"), choices, 0);
        // A cancelled choice or a text not in the list gives -1, and the editor is left as it was.
        const qsizetype position = picked ? choices.indexOf(*picked) : -1;
        if (position < 0) {
            return;
        }
        // The page is shown first, then filled: the file, its table, no steps and no name.
        window_.show_page(Page::advanced);
        file_bar->show_file(path, sheets);
        preview->show_original(*session_.dataframe);
        session_.actions.clear();
        name_edit->clear();
        steps->refresh_actions();
        // The history is reset before the first step is added, so that step is itself undoable and
        // undoing it leaves the empty new automation.
        reset_history();
        // Opens the step dialog preset to the chosen kind; if it is cancelled, the automation has
        // no steps yet.
        steps->add_first_step(FIRST_STEPS[position].type);
    });
}

void AdvancedPage::leave_advanced() {
    window_.guarded("leave_advanced_unexpected", QStringLiteral("Back to simple mode"), [this] {
        // Asks only when dirty; any answer but Yes keeps the user in the editor with everything
        // unchanged.
        if (session_.dirty()) {
            const auto answer = window_.dialogs().question(window_.dialog_parent(), QStringLiteral("Unsaved changes"),
                                                           QStringLiteral("Leave without saving your changes?"));
            if (answer != QMessageBox::Yes) {
                return;
            }
        }
        // The steps and the name stay for the next visit, now counted as unchanged.
        mark_saved();
        window_.show_page(Page::home);
    });
}

// The advanced editor's automation: choosing a saved one or a new one, and saving it.
void AdvancedPage::rebuild_workflow_choice() {
    // Rebuilt without telling the editor: its steps and name stay as they are.
    const QSignalBlocker quiet(workflow_combo);
    workflow_combo->clear();
    workflow_combo->addItem(QStringLiteral("New automation"));
    for (const Workflow& workflow : session_.workflows()) {
        workflow_combo->addItem(QString::fromStdString(workflow.name));
    }
    // The list is read again whenever another window saves: a chosen automation still listed
    // unchanged stays chosen.
    const std::vector<Workflow>& workflows = session_.workflows();
    // Workflows are compared by value, so a chosen automation edited and saved from elsewhere no
    // longer matches and the choice is dropped.
    const auto kept = chosen_ ? std::find(workflows.begin(), workflows.end(), *chosen_) : workflows.end();
    if (kept == workflows.end()) {
        // The combo then rests on "New automation", the first item added, while the editor keeps
        // its steps.
        chosen_.reset();
        return;
    }
    // The +1 skips "New automation": the workflow at position 2 of the list is combo item 3. The
    // signal blocker keeps this from reloading the steps.
    workflow_combo->setCurrentIndex(static_cast<int>(kept - workflows.begin()) + 1);
}

// The dirty flag is cleared before reset_history, which would otherwise leave the history with no
// clean index and the loaded steps counted as unsaved.
void AdvancedPage::load_steps(std::vector<Action> loaded, const QString& name) {
    session_.actions = std::move(loaded);
    name_edit->setText(name);
    steps->refresh_actions();
    session_.set_dirty(false);
    unsaved->clear();
    reset_history();
}

void AdvancedPage::workflow_changed(int index) {
    window_.guarded("workflow_changed_unexpected", QStringLiteral("Unable to open this automation"), [&] {
        // Choosing discards unsaved changes without asking.
        const std::vector<Workflow>& workflows = session_.workflows();
        chosen_.reset();
        // Item 0 is "New automation", and -1 comes from an emptied combo; both, like an index past
        // the list, load an empty automation.
        if (index <= 0 || static_cast<std::size_t>(index) > workflows.size()) {
            load_steps({}, QString());
            return;
        }
        // Combo items are one ahead of the list because of "New automation" at item 0.
        const Workflow& chosen = workflows[static_cast<std::size_t>(index) - 1];
        // Guided automations are refused and the editor keeps its steps; chosen_ was already reset
        // above.
        if (chosen.kind != "steps") {
            window_.error(QStringLiteral("Use Simple mode"),
                          QStringLiteral("This guided automation is configured from the home screen."));
            return;
        }
        chosen_ = chosen;
        load_steps(chosen.actions, QString::fromStdString(chosen.name));
    });
}

void AdvancedPage::save_advanced() {
    // A name of only spaces trims to empty and is refused, as is a name with no steps.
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
    // The saved steps are no longer those of the automation chosen, so the choice is not kept.
    const std::optional<Workflow> was_chosen = std::exchange(chosen_, std::nullopt);
    const bool saved = window_.guarded("save_advanced_unexpected", QStringLiteral("Unable to save automation"), [&] {
        // An automation the rules refuse never enters the list, so it cannot block later saves.
        validate_workflow_definition(workflow);
        window_.automations().upsert(workflow);
    });
    if (!saved) {
        // On failure the earlier choice comes back, since the list has not changed.
        chosen_ = was_chosen;
        return;
    }
    // Only a successful save makes the current steps and name the clean state.
    mark_saved();
    window_.show_status(QStringLiteral("Automation saved."), 5000);
}

// Running the editor's steps: the whole automation, or a preview up to the selected step.
Workflow AdvancedPage::draft(std::size_t step_count, const QString& name) const {
    // step_count counts steps from the first: with five actions, a step_count of 2 copies actions
    // 0 and 1. It must not exceed the number of actions.
    Workflow steps_so_far;
    steps_so_far.name = name.toStdString();
    steps_so_far.kind = "steps";
    steps_so_far.actions.assign(session_.actions.begin(),
                                session_.actions.begin() + static_cast<std::ptrdiff_t>(step_count));
    return steps_so_far;
}

QString AdvancedPage::run_name() const {
    // Untrimmed: a name of spaces is refused by the run with the invalid-name message.
    return name_edit->text().isEmpty() ? QStringLiteral("Draft") : name_edit->text();
}

void AdvancedPage::run_advanced() {
    window_.guarded("run_advanced_unexpected", QStringLiteral("This automation can't run"), [this] {
        // The service receives callbacks: run gets the workflow to run, and update passes a
        // column-matched workflow to the step editor. The size argument of run is not used here.
        window_.workbench().run_matching_columns(
            QStringLiteral("This automation can't run"), draft(session_.actions.size(), run_name()),
            {.run = [this](const Workflow& workflow, std::size_t) { run_draft(workflow); },
             .update = [this](const Workflow& matched) { steps->take_matched_steps(matched); }});
    });
}

void AdvancedPage::run_draft(const Workflow& workflow) {
    // Held in an optional so the busy cursor's scope can end before the result is shown.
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
        // The selected row is zero-based: row 1 runs two steps and shows "Preview after step 2 of
        // 5" when there are five.
        const std::size_t through = static_cast<std::size_t>(row) + 1;
        std::optional<RunResult> outcome;
        {
            BusyCursor busy;
            outcome = run(session_.dataframe, draft(through, run_name()));
        }
        // Only shown: the result to save, the unsaved marker and the steps stay as they were.
        preview->show_outcome(outcome->dataframe,
                              QStringLiteral("Preview after step %1 of %2").arg(through).arg(session_.actions.size()),
                              outcome->statistics);
    });
}

}  // namespace loomtide::ui
