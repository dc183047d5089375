/*
 * Builds a WorkspacePage with a row for the findings and the quick clean button, the preview tabs,
 * and a summary beside a column of result buttons. Only the session's result_cleared and
 * saved_output_changed are connected; _show_result is called directly, stores the table in the
 * session, fills the Result tab and writes the summary. Clearing goes through
 * session_.clear_result, and the widgets are reset by _show_result_cleared when the session
 * signals it.
 */
#include "ui/workspace_page.h"

#include <tuple>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/data_frame_model.h"
#include "ui/home_page.h"
#include "ui/main_window.h"
#include "ui/page_texts.h"
#include "ui/session.h"

namespace loomtide::ui {

WorkspacePage::WorkspacePage(MainWindow& window, QWidget* parent)
    : QWidget(parent), window_(window), session_(window.session()) {
    // _build must run before the connections, since both slots touch the buttons and the result
    // model it creates.
    _build();
    connect(&session_, &Session::result_cleared, this, &WorkspacePage::_show_result_cleared);
    connect(&session_, &Session::saved_output_changed, this, &WorkspacePage::_show_saved_output);
}

void WorkspacePage::_build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout();
    auto* home = new QPushButton(QStringLiteral("\u2190  Home"), this);
    home->setObjectName(QStringLiteral("quietButton"));
    connect(home, &QPushButton::clicked, this, [this] { window_.show_page(Page::home); });
    top->addWidget(home);
    file_info = new QLabel(QString::fromUtf8(NO_FILE_TEXT), this);
    file_info->setObjectName(QStringLiteral("heading"));
    file_info->setTextFormat(Qt::PlainText);
    top->addWidget(file_info);
    top->addStretch();
    layout->addLayout(top);

    auto* findings_row = new QHBoxLayout();
    findings = new QLabel(this);
    findings->setObjectName(QStringLiteral("findings"));
    findings->setWordWrap(true);
    findings->setTextFormat(Qt::PlainText);
    findings_row->addWidget(findings, 1);
    quick_clean_btn = new QPushButton(QStringLiteral("Tidy these up"), this);
    quick_clean_btn->setObjectName(QStringLiteral("warmButton"));
    connect(quick_clean_btn, &QPushButton::clicked, this, &WorkspacePage::quick_clean);
    findings_row->addWidget(quick_clean_btn);
    layout->addLayout(findings_row);

    preview_tabs = new QTabWidget(this);
    std::tie(original_view, original_model) = table_view(preview_tabs);
    std::tie(result_view, result_model) = table_view(preview_tabs);
    preview_tabs->addTab(original_view, QStringLiteral("Original"));
    preview_tabs->addTab(result_view, QStringLiteral("Result"));
    preview_tabs->setTabEnabled(1, false);
    layout->addWidget(preview_tabs, 1);

    auto* bottom = new QHBoxLayout();
    summary = new QLabel(QString::fromUtf8(SUMMARY_START_TEXT), this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::PlainText);
    bottom->addWidget(summary, 1);
    auto* buttons = new QVBoxLayout();
    const auto result_button = [&](const QString& text, const char* object_name, auto slot) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(object_name));
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        return button;
    };
    // The buttons start disabled; Save is enabled by _show_result and the open buttons by
    // _show_saved_output.
    save_result_btn = result_button(QStringLiteral("Save my result\u2026"), "primary", &WorkspacePage::save_result);
    // Remembering a set-up belongs to the saved automations on the home page.
    save_auto_btn = result_button(QStringLiteral("Remember this setup\u2026"), "softButton",
                                  [this] { window_.home().save_pending_automation(); });
    open_saved_btn = result_button(QStringLiteral("Open saved file"), "quietButton", &WorkspacePage::open_saved_file);
    open_folder_btn =
        result_button(QStringLiteral("Open output folder"), "quietButton", &WorkspacePage::open_saved_folder);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);
}

// Only clears the session; the widgets change in _show_result_cleared through the connected
// result_cleared signal.
void WorkspacePage::_clear_result_state() {
    session_.clear_result();
}

void WorkspacePage::offer_to_remember() {
    save_auto_btn->setEnabled(true);
}

// Resets the result preview, disables its tab and all four result buttons; the summary text stays.
void WorkspacePage::_show_result_cleared() {
    result_model->set_frame(Table());
    preview_tabs->setTabEnabled(1, false);
    save_result_btn->setEnabled(false);
    save_auto_btn->setEnabled(false);
    open_saved_btn->setEnabled(false);
    open_folder_btn->setEnabled(false);
}

void WorkspacePage::_show_saved_output() {
    const bool saved = session_.saved_output().has_value();
    open_saved_btn->setEnabled(saved);
    open_folder_btn->setEnabled(saved);
}

// The summary is a fixed first line, a blank line from the empty string, then one bullet per
// statistic: statistics {"12 rows kept"} give "All done — your automation ran successfully.", "",
// "• 12 rows kept".
void WorkspacePage::_show_result(const Table& table, const std::vector<std::string>& statistics) {
    session_.set_result(table);
    result_model->set_frame(table);
    preview_tabs->setTabEnabled(1, true);
    preview_tabs->setCurrentIndex(1);
    QStringList lines{QStringLiteral("All done \u2014 your automation ran successfully."), QString()};
    for (const std::string& line : statistics) {
        lines << QStringLiteral("\u2022 ") + QString::fromStdString(line);
    }
    summary->setText(lines.join(QLatin1Char('\n')));
    save_result_btn->setEnabled(true);
    // A new result has not been saved yet, so the saved output is reset last and the open buttons
    // are disabled through saved_output_changed.
    session_.set_saved_output(std::nullopt);
}

// Leaves the result tab and the result buttons as they are; those follow the session's result.
void WorkspacePage::show_empty() {
    original_model->set_frame(Table());
    file_info->setText(QString::fromUtf8(NO_FILE_TEXT));
    findings->clear();
    summary->setText(QString::fromUtf8(SUMMARY_START_TEXT));
}

}  // namespace loomtide::ui
