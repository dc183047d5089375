#include "ui/advanced_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/data_frame_model.h"
#include "ui/main_window.h"
#include "ui/page_texts.h"
#include "ui/session.h"

namespace loomtide::ui {

namespace {

constexpr const char* ADVANCED_START_TEXT = "Load a file to begin.";

}  // namespace

// The advanced editor is a frame for now: the members that clearing and the result previews
// reach exist, the editing operations arrive with the step dialog.
AdvancedPage::AdvancedPage(MainWindow& window, QWidget* parent)
    : QWidget(parent), window_(window), session_(window.session()) {
    _build();
    connect(&session_, &Session::result_cleared, this, &AdvancedPage::_show_result_cleared);
}

void AdvancedPage::_build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout();
    auto* eyebrow = new QLabel(QStringLiteral("ADVANCED EDITOR"), this);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    top->addWidget(eyebrow);
    advanced_file = new QLabel(QString::fromUtf8(NO_FILE_TEXT), this);
    top->addWidget(advanced_file, 1);
    sheet_combo = new QComboBox(this);
    top->addWidget(sheet_combo);
    layout->addLayout(top);

    auto* names = new QHBoxLayout();
    workflow_combo = new QComboBox(this);
    names->addWidget(workflow_combo);
    name_edit = new QLineEdit(this);
    names->addWidget(name_edit, 1);
    unsaved = new QLabel(this);
    unsaved->setObjectName(QStringLiteral("unsaved"));
    names->addWidget(unsaved);
    layout->addLayout(names);

    auto* body = new QHBoxLayout();
    auto* steps = new QVBoxLayout();
    action_list = new QListWidget(this);
    steps->addWidget(action_list, 1);
    advanced_run = new QPushButton(QStringLiteral("Run automation"), this);
    advanced_run->setObjectName(QStringLiteral("primary"));
    advanced_run->setEnabled(false);
    steps->addWidget(advanced_run);
    body->addLayout(steps, 1);

    advanced_tabs = new QTabWidget(this);
    auto [original_table, original] = table_view(advanced_tabs);
    auto [result_table, result_preview] = table_view(advanced_tabs);
    adv_original_model = original;
    adv_result_model = result_preview;
    advanced_tabs->addTab(original_table, QStringLiteral("Original"));
    advanced_tabs->addTab(result_table, QStringLiteral("Result"));
    advanced_tabs->setTabEnabled(1, false);
    body->addWidget(advanced_tabs, 2);
    layout->addLayout(body, 1);

    adv_summary = new QLabel(QString::fromUtf8(ADVANCED_START_TEXT), this);
    adv_summary->setObjectName(QStringLiteral("summary"));
    adv_summary->setWordWrap(true);
    layout->addWidget(adv_summary);
}

void AdvancedPage::_show_result_cleared() {
    adv_result_model->set_frame(Table());
    advanced_tabs->setTabEnabled(1, false);
}

void AdvancedPage::show_empty() {
    adv_original_model->set_frame(Table());
    advanced_file->setText(QString::fromUtf8(NO_FILE_TEXT));
    adv_summary->setText(QString::fromUtf8(ADVANCED_START_TEXT));
    name_edit->clear();
    unsaved->clear();
    // With no file path set, emptying the sheet selector loads nothing.
    sheet_combo->clear();
    refresh_actions();
}

void AdvancedPage::create_custom() {
    window_.show_page(Page::advanced);
}

void AdvancedPage::open_advanced() {
    window_.show_page(Page::advanced);
}

void AdvancedPage::refresh_actions() {
    action_list->clear();
    const std::vector<Action>& actions = session_.actions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        action_list->addItem(QStringLiteral("%1.  %2").arg(i + 1).arg(QString::fromStdString(actions[i].type)));
    }
    advanced_run->setEnabled(session_.dataframe.has_value() && !actions.empty());
}

}  // namespace loomtide::ui
