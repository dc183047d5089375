#include "ui/advanced_page.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>

#include "core/errors.h"
#include "engine/column_check.h"
#include "ui/action_summary.h"
#include "ui/data_frame_model.h"
#include "ui/dialog_service.h"
#include "ui/elided_label.h"
#include "ui/page_texts.h"
#include "ui/session.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

namespace {

constexpr const char* ADVANCED_START_TEXT = "Load a file to begin.";
constexpr const char* UNSAVED_TEXT = "\u25cf Unsaved changes";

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
    history = new QUndoStack(this);
    _build();
    connect(&session_, &Session::result_cleared, this, &AdvancedPage::_show_result_cleared);
    connect(&session_, &Session::workflows_changed, this, &AdvancedPage::_rebuild_workflow_choice);
    connect(&session_, &Session::dirty_changed, this, &AdvancedPage::_show_dirty);
    connect(history, &QUndoStack::indexChanged, this, &AdvancedPage::_history_moved);
    _rebuild_workflow_choice();
}

AdvancedPage::~AdvancedPage() {
    // The history empties itself when it is deleted with the page's children; by then neither
    // this page, its buttons nor the session may hear of it.
    history->disconnect();
}

void AdvancedPage::_build() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(_build_steps_column(), 1);
    layout->addWidget(_build_result_column(), 2);

    // The platform's undo keys work wherever the editor is shown; a focused text field keeps
    // its own undo.
    const auto key = [this](QKeySequence::StandardKey keys, void (AdvancedPage::*slot)()) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    key(QKeySequence::Undo, &AdvancedPage::undo_step);
    key(QKeySequence::Redo, &AdvancedPage::redo_step);
    // The buttons keep one look whether or not there is anything to take back; their tooltips
    // say what it is.
    connect(history, &QUndoStack::undoTextChanged, undo_btn, [this](const QString& what) {
        undo_btn->setToolTip(what.isEmpty() ? QString() : QStringLiteral("Undo ") + what);
    });
    connect(history, &QUndoStack::redoTextChanged, redo_btn, [this](const QString& what) {
        redo_btn->setToolTip(what.isEmpty() ? QString() : QStringLiteral("Redo ") + what);
    });
}

QWidget* AdvancedPage::_build_steps_column() {
    auto* column = new QWidget(this);
    auto* steps = new QVBoxLayout(column);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(6);

    // The unsaved marker shares the first row, where it takes no room from the fields below.
    auto* top = new QHBoxLayout();
    back_btn = button(QStringLiteral("\u2190  Back to simple mode"), "quietButton", column);
    connect(back_btn, &QPushButton::clicked, this, &AdvancedPage::leave_advanced);
    top->addWidget(back_btn);
    top->addStretch();
    unsaved = new QLabel(column);
    unsaved->setObjectName(QStringLiteral("unsaved"));
    top->addWidget(unsaved);
    steps->addLayout(top);
    auto* eyebrow = new QLabel(QStringLiteral("ADVANCED EDITOR"), column);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    steps->addWidget(eyebrow);

    auto* file_row = new QHBoxLayout();
    advanced_file = new ElidedLabel(QString::fromUtf8(NO_FILE_TEXT), column);
    file_row->addWidget(advanced_file, 1);
    choose_file_btn = button(QStringLiteral("Choose file\u2026"), nullptr, column);
    connect(choose_file_btn, &QPushButton::clicked, this, &AdvancedPage::choose_advanced_file);
    file_row->addWidget(choose_file_btn);
    steps->addLayout(file_row);

    // Shown only while it has a sheet to name: a CSV file has none.
    sheet_combo = new QComboBox(column);
    sheet_combo->setEnabled(false);
    sheet_combo->setVisible(false);
    connect(sheet_combo, &QComboBox::currentTextChanged, this, &AdvancedPage::_advanced_sheet_changed);
    steps->addWidget(sheet_combo);
    workflow_combo = new QComboBox(column);
    connect(workflow_combo, &QComboBox::currentIndexChanged, this, &AdvancedPage::_workflow_changed);
    steps->addWidget(workflow_combo);

    name_edit = new QLineEdit(column);
    name_edit->setPlaceholderText(QStringLiteral("Automation name"));
    connect(name_edit, &QLineEdit::textEdited, this, &AdvancedPage::mark_dirty);
    steps->addWidget(name_edit);

    // A long description ends in "…" rather than widening the column; its tooltip shows it whole.
    action_list = new QListWidget(column);
    action_list->setTextElideMode(Qt::ElideRight);
    action_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(action_list, &QListWidget::itemDoubleClicked, this, &AdvancedPage::edit_action);
    steps->addWidget(action_list, 1);

    const auto row_of = [&](std::initializer_list<QPushButton*> buttons) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        for (QPushButton* each : buttons) {
            row->addWidget(each);
        }
        steps->addLayout(row);
    };
    add_btn = button(QStringLiteral("+ Add"), nullptr, column);
    edit_btn = button(QStringLiteral("Edit"), nullptr, column);
    remove_btn = button(QStringLiteral("Remove"), nullptr, column);
    row_of({add_btn, edit_btn, remove_btn});
    up_btn = button(QStringLiteral("\u2191 Up"), nullptr, column);
    down_btn = button(QStringLiteral("\u2193 Down"), nullptr, column);
    undo_btn = button(QStringLiteral("Undo"), "quietButton", column);
    redo_btn = button(QStringLiteral("Redo"), "quietButton", column);
    row_of({up_btn, down_btn, undo_btn, redo_btn});
    preview_btn = button(QStringLiteral("Preview to here"), "softButton", column);
    save_automation_btn = button(QStringLiteral("Save automation"), "softButton", column);
    row_of({preview_btn, save_automation_btn});
    advanced_run = button(QStringLiteral("Run automation"), "primary", column);
    advanced_run->setEnabled(false);
    steps->addWidget(advanced_run);

    connect(add_btn, &QPushButton::clicked, this, &AdvancedPage::add_action);
    connect(edit_btn, &QPushButton::clicked, this, &AdvancedPage::edit_action);
    connect(remove_btn, &QPushButton::clicked, this, &AdvancedPage::remove_action);
    connect(up_btn, &QPushButton::clicked, this, [this] { move_action(-1); });
    connect(down_btn, &QPushButton::clicked, this, [this] { move_action(+1); });
    connect(undo_btn, &QPushButton::clicked, this, &AdvancedPage::undo_step);
    connect(redo_btn, &QPushButton::clicked, this, &AdvancedPage::redo_step);
    connect(preview_btn, &QPushButton::clicked, this, &AdvancedPage::preview_to_here);
    connect(save_automation_btn, &QPushButton::clicked, this, &AdvancedPage::save_advanced);
    connect(advanced_run, &QPushButton::clicked, this, &AdvancedPage::run_advanced);
    return column;
}

QWidget* AdvancedPage::_build_result_column() {
    auto* column = new QWidget(this);
    auto* right = new QVBoxLayout(column);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(10);
    advanced_tabs = new QTabWidget(column);
    auto [original_table, original] = table_view(advanced_tabs);
    auto [result_table, result_preview] = table_view(advanced_tabs);
    adv_original_model = original;
    adv_result_model = result_preview;
    advanced_tabs->addTab(original_table, QStringLiteral("Original"));
    advanced_tabs->addTab(result_table, QStringLiteral("Result"));
    advanced_tabs->setTabEnabled(1, false);
    right->addWidget(advanced_tabs, 1);

    adv_summary = new QLabel(QString::fromUtf8(ADVANCED_START_TEXT), column);
    adv_summary->setWordWrap(true);
    adv_summary->setTextFormat(Qt::PlainText);
    right->addWidget(adv_summary);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    save_result_btn = button(QStringLiteral("Save result\u2026"), nullptr, column);
    // Saving is the workspace's: it does nothing while there is no result.
    connect(save_result_btn, &QPushButton::clicked, this, [this] { window_.workbench().save_result(); });
    bottom->addWidget(save_result_btn);
    right->addLayout(bottom);
    return column;
}

void AdvancedPage::_show_result_cleared() {
    adv_result_model->set_frame(Table());
    advanced_tabs->setTabEnabled(1, false);
}

void AdvancedPage::_show_dirty(bool dirty) {
    unsaved->setText(dirty ? QString::fromUtf8(UNSAVED_TEXT) : QString());
}

void AdvancedPage::show_empty() {
    adv_original_model->set_frame(Table());
    advanced_file->set_full_text(QString::fromUtf8(NO_FILE_TEXT));
    adv_summary->setText(QString::fromUtf8(ADVANCED_START_TEXT));
    name_edit->clear();
    unsaved->clear();
    // With no file path set, emptying the sheet selector loads nothing.
    sheet_combo->clear();
    sheet_combo->setEnabled(false);
    sheet_combo->setVisible(false);
    refresh_actions();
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

void AdvancedPage::refresh_actions() {
    action_list->clear();
    const std::vector<Action>& actions = session_.actions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto* item = new QListWidgetItem(QStringLiteral("%1.  ").arg(i + 1) + action_summary(actions[i]), action_list);
        item->setToolTip(item->text());
    }
    update_advanced_run();
}

void AdvancedPage::update_advanced_run() {
    bool runnable = session_.dataframe.has_value() && !session_.actions.empty();
    if (runnable) {
        // The library's own check decides, so the button never disagrees with a run.
        try {
            validate_workflow(*session_.dataframe, _draft(session_.actions.size(), QStringLiteral("Draft")));
        } catch (const LoomtideError&) {
            runnable = false;
        }
    }
    advanced_run->setEnabled(runnable);
}

std::vector<Action>& AdvancedPage::steps() {
    return session_.actions;
}

void AdvancedPage::steps_changed(int row) {
    refresh_actions();
    if (row >= 0) {
        action_list->setCurrentRow(row);
    }
}

void AdvancedPage::undo_step() {
    window_.guarded("undo_step_unexpected", QStringLiteral("Unable to undo"), [this] { history->undo(); });
}

void AdvancedPage::redo_step() {
    window_.guarded("redo_step_unexpected", QStringLiteral("Unable to redo"), [this] { history->redo(); });
}

void AdvancedPage::_history_moved() {
    if (resetting_history_) {
        return;
    }
    if (history->isClean() && name_edit->text() == clean_name_) {
        session_.set_dirty(false);
        unsaved->clear();
        update_advanced_run();
    } else {
        mark_dirty();
    }
}

void AdvancedPage::_reset_history() {
    resetting_history_ = true;
    history->clear();
    resetting_history_ = false;
    // Changes made before still count as unsaved: no undo can reach a saved state from here.
    if (session_.dirty()) {
        history->resetClean();
    }
    clean_name_ = name_edit->text();
}

void AdvancedPage::_mark_saved() {
    session_.set_dirty(false);
    unsaved->clear();
    history->setClean();
    clean_name_ = name_edit->text();
}

}  // namespace loomtide::ui
