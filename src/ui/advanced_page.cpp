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

namespace loomtide::ui {

// The advanced editor is a frame for now: the members that clearing and the result previews
// reach exist, the editing operations arrive with the step dialog.
QWidget* MainWindow::_advanced_page() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout();
    auto* eyebrow = new QLabel(QStringLiteral("ADVANCED EDITOR"), page);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    top->addWidget(eyebrow);
    advanced_file = new QLabel(QString::fromUtf8(NO_FILE_TEXT), page);
    top->addWidget(advanced_file, 1);
    sheet_combo = new QComboBox(page);
    top->addWidget(sheet_combo);
    layout->addLayout(top);

    auto* names = new QHBoxLayout();
    workflow_combo = new QComboBox(page);
    names->addWidget(workflow_combo);
    name_edit = new QLineEdit(page);
    names->addWidget(name_edit, 1);
    unsaved = new QLabel(page);
    unsaved->setObjectName(QStringLiteral("unsaved"));
    names->addWidget(unsaved);
    layout->addLayout(names);

    auto* body = new QHBoxLayout();
    auto* steps = new QVBoxLayout();
    action_list = new QListWidget(page);
    steps->addWidget(action_list, 1);
    advanced_run = new QPushButton(QStringLiteral("Run automation"), page);
    advanced_run->setObjectName(QStringLiteral("primary"));
    advanced_run->setEnabled(false);
    steps->addWidget(advanced_run);
    body->addLayout(steps, 1);

    advanced_tabs = new QTabWidget(page);
    auto [original_table, original] = table_view(advanced_tabs);
    auto [result_table, result_preview] = table_view(advanced_tabs);
    adv_original_model = original;
    adv_result_model = result_preview;
    advanced_tabs->addTab(original_table, QStringLiteral("Original"));
    advanced_tabs->addTab(result_table, QStringLiteral("Result"));
    advanced_tabs->setTabEnabled(1, false);
    body->addWidget(advanced_tabs, 2);
    layout->addLayout(body, 1);

    adv_summary = new QLabel(QStringLiteral("Load a file to begin."), page);
    adv_summary->setObjectName(QStringLiteral("summary"));
    adv_summary->setWordWrap(true);
    layout->addWidget(adv_summary);
    return page;
}

void MainWindow::refresh_actions() {
    action_list->clear();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        action_list->addItem(QStringLiteral("%1.  %2").arg(i + 1).arg(QString::fromStdString(actions[i].type)));
    }
    advanced_run->setEnabled(dataframe.has_value() && !actions.empty());
}

}  // namespace loomtide::ui
