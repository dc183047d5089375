/*
 * Builds the advanced editor page and keeps its unsaved marker, run button and undo baseline in
 * step with the session. The constructor lays out a steps column beside an EditorPreview and
 * connects session and StepEditor signals to the page. Dirtiness is tracked in two ways:
 * mark_dirty on any edit, and _history_moved, which counts the page as clean again when the undo
 * stack is at its clean point and the name matches the one recorded by _reset_history or
 * _mark_saved.
 */
#include "ui/advanced_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "core/errors.h"
#include "engine/column_check.h"
#include "ui/dialog_service.h"
#include "ui/editor_preview.h"
#include "ui/elided_label.h"
#include "ui/page_texts.h"
#include "ui/session.h"
#include "ui/step_editor.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

namespace {

constexpr const char* UNSAVED_TEXT = "\u25cf Unsaved changes";

// A null object_name leaves the button's object name unset.
QPushButton* button(const QString& text, const char* object_name, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    if (object_name != nullptr) {
        made->setObjectName(QString::fromLatin1(object_name));
    }
    return made;
}

}  // namespace

AdvancedPage::AdvancedPage(WindowFrame& window, QWidget* parent)
    : QWidget(parent), window_(window), session_(window.session()) {
    // _build runs before the connections because they use steps, which _build creates.
    _build();
    connect(&session_, &Session::workflows_changed, this, &AdvancedPage::_rebuild_workflow_choice);
    connect(&session_, &Session::dirty_changed, this, &AdvancedPage::_show_dirty);
    connect(steps, &StepEditor::history_moved, this, &AdvancedPage::_history_moved);
    connect(steps, &StepEditor::steps_redrawn, this, &AdvancedPage::update_advanced_run);
    // Filled once at start; after that it is rebuilt whenever the session's workflows change.
    _rebuild_workflow_choice();
}

void AdvancedPage::_build() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    // The steps column gets one share of the width and the preview gets two.
    layout->addWidget(_build_steps_column(), 1);
    preview = new EditorPreview(window_, this);
    layout->addWidget(preview, 2);
}

QWidget* AdvancedPage::_build_steps_column() {
    auto* column = new QWidget(this);
    auto* steps_layout = new QVBoxLayout(column);
    steps_layout->setContentsMargins(0, 0, 0, 0);
    steps_layout->setSpacing(6);

    // The unsaved marker shares the first row, where it takes no room from the fields below.
    auto* top = new QHBoxLayout();
    back_btn = button(QStringLiteral("\u2190  Back to simple mode"), "quietButton", column);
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

    auto* file_row = new QHBoxLayout();
    advanced_file = new ElidedLabel(QString::fromUtf8(NO_FILE_TEXT), column);
    file_row->addWidget(advanced_file, 1);
    choose_file_btn = button(QStringLiteral("Choose file\u2026"), nullptr, column);
    connect(choose_file_btn, &QPushButton::clicked, this, &AdvancedPage::choose_advanced_file);
    file_row->addWidget(choose_file_btn);
    steps_layout->addLayout(file_row);

    // Shown only while it has a sheet to name: a CSV file has none.
    sheet_combo = new QComboBox(column);
    sheet_combo->setEnabled(false);
    sheet_combo->setVisible(false);
    connect(sheet_combo, &QComboBox::currentTextChanged, this, &AdvancedPage::_advanced_sheet_changed);
    steps_layout->addWidget(sheet_combo);
    workflow_combo = new QComboBox(column);
    // The workflow choice reacts to the index and the sheet choice to the text, because workflows
    // are picked by position and sheets by name.
    connect(workflow_combo, &QComboBox::currentIndexChanged, this, &AdvancedPage::_workflow_changed);
    steps_layout->addWidget(workflow_combo);

    name_edit = new QLineEdit(column);
    name_edit->setPlaceholderText(QStringLiteral("Automation name"));
    // textEdited fires only when the user types, not on setText, so loading a name does not mark
    // the page dirty.
    connect(name_edit, &QLineEdit::textEdited, this, &AdvancedPage::mark_dirty);
    steps_layout->addWidget(name_edit);

    steps = new StepEditor(window_, column);
    steps_layout->addWidget(steps, 1);

    auto* run_row = new QHBoxLayout();
    run_row->setSpacing(6);
    preview_btn = button(QStringLiteral("Preview to here"), "softButton", column);
    save_automation_btn = button(QStringLiteral("Save automation"), "softButton", column);
    run_row->addWidget(preview_btn);
    run_row->addWidget(save_automation_btn);
    steps_layout->addLayout(run_row);
    advanced_run = button(QStringLiteral("Run automation"), "primary", column);
    // Stays disabled until update_advanced_run finds a table and steps that pass validation.
    advanced_run->setEnabled(false);
    steps_layout->addWidget(advanced_run);

    connect(preview_btn, &QPushButton::clicked, this, &AdvancedPage::preview_to_here);
    connect(save_automation_btn, &QPushButton::clicked, this, &AdvancedPage::save_advanced);
    connect(advanced_run, &QPushButton::clicked, this, &AdvancedPage::run_advanced);
    return column;
}

void AdvancedPage::_show_dirty(bool dirty) {
    unsaved->setText(dirty ? QString::fromUtf8(UNSAVED_TEXT) : QString());
}

void AdvancedPage::show_empty() {
    preview->show_empty();
    advanced_file->set_full_text(QString::fromUtf8(NO_FILE_TEXT));
    name_edit->clear();
    unsaved->clear();
    // With no file path set, emptying the sheet selector loads nothing.
    sheet_combo->clear();
    sheet_combo->setEnabled(false);
    sheet_combo->setVisible(false);
    steps->refresh_actions();
    // The history baseline now records the emptied name.
    _reset_history();
}

void AdvancedPage::open_advanced() {
    window_.show_page(Page::advanced);
}

void AdvancedPage::mark_dirty() {
    session_.set_dirty(true);
    unsaved->setText(QString::fromUtf8(UNSAVED_TEXT));
    update_advanced_run();
}

void AdvancedPage::update_advanced_run() {
    // Without a table, or with no steps, the button is disabled without validating.
    bool runnable = session_.dataframe.has_value() && !session_.actions.empty();
    if (runnable) {
        // The library's own check decides, so the button never disagrees with a run.
        try {
            validate_workflow(*session_.dataframe, _draft(session_.actions.size(), QStringLiteral("Draft")));
        } catch (const LoomtideError&) {
            // Any LoomtideError from validation disables the button; other exceptions are not
            // caught here.
            runnable = false;
        }
    }
    advanced_run->setEnabled(runnable);
}

void AdvancedPage::_history_moved() {
    // Undoing back to the saved state clears the marker only if the name also matches the saved
    // name; e.g. after a rename, undoing a step leaves the page dirty.
    if (steps->history->isClean() && name_edit->text() == clean_name_) {
        session_.set_dirty(false);
        unsaved->clear();
        update_advanced_run();
    } else {
        // mark_dirty also refreshes the run button, as the clean branch does.
        mark_dirty();
    }
}

// Starting a new history makes the current name the clean baseline as well.
void AdvancedPage::_reset_history() {
    steps->reset_history();
    clean_name_ = name_edit->text();
}

void AdvancedPage::_mark_saved() {
    session_.set_dirty(false);
    unsaved->clear();
    // setClean marks the current undo position as saved, so undoing past it makes _history_moved
    // report the page dirty again.
    steps->history->setClean();
    clean_name_ = name_edit->text();
}

}  // namespace loomtide::ui
