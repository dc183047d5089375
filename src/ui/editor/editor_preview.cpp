/*
 * Builds the editor's right-hand column: two table tabs fed by DataFrameModels, a summary box
 * capped at four lines, and a "Save result…" button. The original table is shown when a file or
 * sheet is read, and the result tab only after a run or preview calls show_outcome. The session's
 * result_cleared signal empties and disables the result tab again.
 */
#include "ui/editor/editor_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/session.h"
#include "ui/widgets/data_frame_model.h"
#include "ui/widgets/line_capped_label.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

namespace {

constexpr const char* ADVANCED_START_TEXT = "Load a file to begin.";
/// Lines of the run's summary shown before it scrolls.
constexpr int SUMMARY_LINES = 4;

}  // namespace

EditorPreview::EditorPreview(WindowFrame& window, QWidget* parent) : QWidget(parent) {
    auto* right = new QVBoxLayout(this);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(10);
    advanced_tabs = new QTabWidget(this);
    // Each call gives a table view and the model behind it; the models are kept so later calls can
    // replace the tables shown.
    auto [original_table, original] = table_view(advanced_tabs);
    auto [result_table, result_preview] = table_view(advanced_tabs);
    adv_original_model = original;
    adv_result_model = result_preview;
    advanced_tabs->addTab(original_table, QStringLiteral("Original"));
    advanced_tabs->addTab(result_table, QStringLiteral("Result"));
    // Tab 1, "Result", stays disabled until show_outcome has a table for it.
    advanced_tabs->setTabEnabled(1, false);
    right->addWidget(advanced_tabs, 1);

    // A run of many steps has a line each: past four lines they scroll, so the preview above
    // keeps its rows in the smallest window.
    summary_box_ = new LineCappedLabel(SUMMARY_LINES, "", this);
    adv_summary = summary_box_->label();
    summary_box_->set_text(QString::fromUtf8(ADVANCED_START_TEXT));
    right->addWidget(summary_box_);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    save_result_btn = new QPushButton(QStringLiteral("Save result\u2026"), this);
    // Saving is the run service's: it does nothing while there is no result.
    connect(save_result_btn, &QPushButton::clicked, this, [&window] { window.workbench().save_result(); });
    bottom->addWidget(save_result_btn);
    right->addLayout(bottom);

    // A new file or sheet clears the session's result, which here empties and disables the result
    // tab.
    connect(&window.session(), &Session::result_cleared, this, &EditorPreview::show_result_cleared);
}

void EditorPreview::show_original(const Table& table) {
    adv_original_model->set_frame(table);
    // Brings "Original" to the front even when a result was showing.
    advanced_tabs->setCurrentIndex(0);
}

void EditorPreview::clear_original() {
    adv_original_model->set_frame(Table());
}

void EditorPreview::show_outcome(const Table& table, const QString& heading,
                                 const std::vector<std::string>& statistics) {
    adv_result_model->set_frame(table);
    advanced_tabs->setTabEnabled(1, true);
    advanced_tabs->setCurrentIndex(1);
    // The heading comes first, then one bullet per statistic: a heading with two statistics gives
    // three lines.
    QStringList lines{heading};
    for (const std::string& line : statistics) {
        lines << QStringLiteral("\u2022 ") + QString::fromStdString(line);
    }
    summary_box_->set_text(lines.join(QLatin1Char('\n')));
}

void EditorPreview::show_empty() {
    // The result tab is left alone; it empties only when the session's result is cleared.
    adv_original_model->set_frame(Table());
    summary_box_->set_text(QString::fromUtf8(ADVANCED_START_TEXT));
}

void EditorPreview::show_result_cleared() {
    adv_result_model->set_frame(Table());
    advanced_tabs->setTabEnabled(1, false);
}

}  // namespace loomtide::ui
