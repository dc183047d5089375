#include <tuple>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/data_frame_model.h"
#include "ui/main_window.h"

namespace loomtide::ui {

QWidget* MainWindow::_workspace_page() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout();
    auto* home = new QPushButton(QStringLiteral("\u2190  Home"), page);
    home->setObjectName(QStringLiteral("quietButton"));
    connect(home, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(0); });
    top->addWidget(home);
    file_info = new QLabel(QString::fromUtf8(NO_FILE_TEXT), page);
    file_info->setObjectName(QStringLiteral("heading"));
    file_info->setTextFormat(Qt::PlainText);
    top->addWidget(file_info);
    top->addStretch();
    layout->addLayout(top);

    auto* findings_row = new QHBoxLayout();
    findings = new QLabel(page);
    findings->setObjectName(QStringLiteral("findings"));
    findings->setWordWrap(true);
    findings->setTextFormat(Qt::PlainText);
    findings_row->addWidget(findings, 1);
    quick_clean_btn = new QPushButton(QStringLiteral("Tidy these up"), page);
    quick_clean_btn->setObjectName(QStringLiteral("warmButton"));
    connect(quick_clean_btn, &QPushButton::clicked, this, &MainWindow::quick_clean);
    findings_row->addWidget(quick_clean_btn);
    layout->addLayout(findings_row);

    preview_tabs = new QTabWidget(page);
    std::tie(original_view, original_model) = table_view(preview_tabs);
    std::tie(result_view, result_model) = table_view(preview_tabs);
    preview_tabs->addTab(original_view, QStringLiteral("Original"));
    preview_tabs->addTab(result_view, QStringLiteral("Result"));
    preview_tabs->setTabEnabled(1, false);
    layout->addWidget(preview_tabs, 1);

    auto* bottom = new QHBoxLayout();
    summary = new QLabel(QString::fromUtf8(SUMMARY_START_TEXT), page);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::PlainText);
    bottom->addWidget(summary, 1);
    auto* buttons = new QVBoxLayout();
    const auto result_button = [&](const QString& text, const char* object_name, void (MainWindow::*slot)()) {
        auto* button = new QPushButton(text, page);
        button->setObjectName(QString::fromLatin1(object_name));
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        return button;
    };
    save_result_btn = result_button(QStringLiteral("Save my result\u2026"), "primary", &MainWindow::save_result);
    save_auto_btn =
        result_button(QStringLiteral("Remember this setup\u2026"), "softButton", &MainWindow::save_pending_automation);
    open_saved_btn = result_button(QStringLiteral("Open saved file"), "quietButton", &MainWindow::open_saved_file);
    open_folder_btn =
        result_button(QStringLiteral("Open output folder"), "quietButton", &MainWindow::open_saved_folder);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);
    return page;
}

void MainWindow::_clear_result_state() {
    result.reset();
    pending_workflow.reset();
    saved_output.reset();
    const Table empty;
    result_model->set_frame(empty);
    adv_result_model->set_frame(empty);
    preview_tabs->setTabEnabled(1, false);
    advanced_tabs->setTabEnabled(1, false);
    save_result_btn->setEnabled(false);
    save_auto_btn->setEnabled(false);
    open_saved_btn->setEnabled(false);
    open_folder_btn->setEnabled(false);
}

void MainWindow::_show_result(const Table& table, const std::vector<std::string>& statistics) {
    result = table;
    result_model->set_frame(table);
    preview_tabs->setTabEnabled(1, true);
    preview_tabs->setCurrentIndex(1);
    QStringList lines{QStringLiteral("All done \u2014 your automation ran successfully."), QString()};
    for (const std::string& line : statistics) {
        lines << QStringLiteral("\u2022 ") + QString::fromStdString(line);
    }
    summary->setText(lines.join(QLatin1Char('\n')));
    save_result_btn->setEnabled(true);
    saved_output.reset();
    open_saved_btn->setEnabled(false);
    open_folder_btn->setEnabled(false);
}

}  // namespace loomtide::ui
