/*
 * Builds the workspace page and keeps it in step with the session and the workbench. The
 * constructor lays out the widgets, then connects the session's result signals and the workbench's
 * file and result signals to slots that only redraw. The page's own buttons hand work back: the
 * quick clean and Save go through the workbench, Remember writes the session's pending workflow to
 * the saved automations, and the two open buttons pass the session's saved output path to the
 * dialog service. The slots read the session rather than their arguments, so show_file and
 * show_result need the session's table, file path and result set before file_opened or
 * result_published is emitted.
 */
#include "ui/workspace/workspace_page.h"

#include <system_error>
#include <tuple>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <QUrl>

#include "core/format.h"
#include "ui/dialog_service.h"
#include "ui/page_texts.h"
#include "ui/paths.h"
#include "ui/saved_automations.h"
#include "ui/session.h"
#include "ui/trimmed.h"
#include "ui/widgets/bar_chart.h"
#include "ui/widgets/data_frame_model.h"
#include "ui/widgets/line_capped_label.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

namespace {

/// Width of the result's chart beside the summary.
constexpr int CHART_WIDTH = 240;

// Passes the count through group_thousands, so the file line and the findings use one digit
// grouping.
QString grouped(std::int64_t count) {
    return QString::fromStdString(group_thousands(count));
}

}  // namespace

// build() runs before any connect because the file_opening lambda and every slot touch widgets it
// creates; the session and workbench are references taken from the window, so the window must
// outlive the page.
WorkspacePage::WorkspacePage(WindowFrame& window, QWidget* parent)
    : QWidget(parent), window_(window), session_(window.session()), workbench_(window.workbench()) {
    build();
    connect(&session_, &Session::result_cleared, this, &WorkspacePage::show_result_cleared);
    // Every new result, also one the editor made, brings its own chart or none.
    connect(&session_, &Session::result_changed, this, &WorkspacePage::show_result_chart);
    connect(&session_, &Session::saved_output_changed, this, &WorkspacePage::show_saved_output);
    // Empties the original preview as soon as reading starts, so the previous file's rows stop
    // showing while the new one is read.
    connect(&workbench_, &Workbench::file_opening, this, [this] { original_model->set_frame(Table()); });
    connect(&workbench_, &Workbench::file_opened, this, &WorkspacePage::show_file);
    connect(&workbench_, &Workbench::result_published, this, &WorkspacePage::show_result);
    connect(&workbench_, &Workbench::remember_offered, this, &WorkspacePage::offer_to_remember);
}

void WorkspacePage::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* top = new QHBoxLayout();
    auto* home = new QPushButton(QStringLiteral("\u2190  Home"), this);
    home->setObjectName(QStringLiteral("quietButton"));
    connect(home, &QPushButton::clicked, this, [this] { window_.show_page(Page::home); });
    top->addWidget(home);
    // Plain text keeps a file or sheet name that looks like markup from being rendered as rich
    // text.
    file_info = new QLabel(QString::fromUtf8(NO_FILE_TEXT), this);
    file_info->setObjectName(QStringLiteral("heading"));
    file_info->setTextFormat(Qt::PlainText);
    top->addWidget(file_info);
    top->addStretch();
    // The file's own action, beside the line that names the file.
    quick_clean_btn = new QPushButton(QStringLiteral("Tidy these up"), this);
    quick_clean_btn->setObjectName(QStringLiteral("warmButton"));
    connect(quick_clean_btn, &QPushButton::clicked, this, &WorkspacePage::quick_clean);
    top->addWidget(quick_clean_btn);
    layout->addLayout(top);

    // The preview takes every pixel the rows around it leave: the findings and the summary share
    // one row below it, each at most four lines high, and the result's buttons sit in one row
    // beside the preview's tabs, so eight rows show in the smallest window.
    preview_tabs = new QTabWidget(this);
    // table_view gives a view and its model in one call; tab 0 is the original and tab 1 the
    // result, the indices that setTabEnabled and setCurrentIndex use in the rest of this file.
    std::tie(original_view, original_model) = table_view(preview_tabs);
    std::tie(result_view, result_model) = table_view(preview_tabs);
    preview_tabs->addTab(original_view, QStringLiteral("Original"));
    preview_tabs->addTab(result_view, QStringLiteral("Result"));
    // The Result tab stays disabled until show_result enables it, and show_file and
    // show_result_cleared disable it again.
    preview_tabs->setTabEnabled(1, false);
    preview_tabs->setCornerWidget(build_result_buttons(), Qt::TopRightCorner);
    layout->addWidget(preview_tabs, 1);

    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(10);
    // findings points at the label inside the box; its text is set here only through
    // findings_box->set_text.
    findings_box = new LineCappedLabel(BOX_LINES, "findings", this);
    findings = findings_box->label();
    bottom->addWidget(findings_box, 1);
    summary_box = new LineCappedLabel(BOX_LINES, "summary", this);
    summary = summary_box->label();
    // show_empty puts this starting text back; show_result_cleared leaves the summary alone.
    summary_box->set_text(QString::fromUtf8(SUMMARY_START_TEXT));
    bottom->addWidget(summary_box, 1);
    result_chart = new BarChart(this);
    result_chart->setObjectName(QStringLiteral("resultChart"));
    // The chart takes the height the two boxes give the row, never more, so the preview above
    // keeps its room.
    result_chart->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    result_chart->setFixedWidth(CHART_WIDTH);
    // Hidden until show_result_chart finds both a chart and a result in the session.
    result_chart->hide();
    bottom->addWidget(result_chart);
    layout->addLayout(bottom);
}

QWidget* WorkspacePage::build_result_buttons() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("resultButtons"));
    // As tall as the tabs beside them, which set the row's height.
    row->setStyleSheet(QStringLiteral("QPushButton{padding-top:4px;padding-bottom:4px}"));
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 2);
    buttons->setSpacing(6);
    // Every result button starts disabled and lives in the row; the slot may be a member pointer
    // or a lambda, and each is connected with this page as receiver, so the connection ends with
    // the page.
    const auto result_button = [&](const QString& text, const char* object_name, auto slot) {
        auto* button = new QPushButton(text, row);
        button->setObjectName(QString::fromLatin1(object_name));
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        return button;
    };
    // Save is not wrapped in guarded, since save_result reports its own failures.
    save_result_btn =
        result_button(QStringLiteral("Save my result\u2026"), "primary", [this] { workbench_.save_result(); });
    save_auto_btn = result_button(QStringLiteral("Remember this setup\u2026"), "softButton",
                                  &WorkspacePage::save_pending_automation);
    open_saved_btn = result_button(QStringLiteral("Open saved file"), "quietButton", &WorkspacePage::open_saved_file);
    open_folder_btn =
        result_button(QStringLiteral("Open output folder"), "quietButton", &WorkspacePage::open_saved_folder);
    return row;
}

// The only place that enables Remember; show_result_cleared disables it with the other result
// buttons.
void WorkspacePage::offer_to_remember() {
    save_auto_btn->setEnabled(true);
}

// Resets everything that belongs to a result: the result preview, its tab, the chart and all four
// result buttons. The summary text stays as it was.
void WorkspacePage::show_result_cleared() {
    result_model->set_frame(Table());
    preview_tabs->setTabEnabled(1, false);
    result_chart->hide();
    save_result_btn->setEnabled(false);
    save_auto_btn->setEnabled(false);
    open_saved_btn->setEnabled(false);
    open_folder_btn->setEnabled(false);
}

// Both open buttons follow the session's saved output alone: setting it to nothing disables them,
// any path enables them.
void WorkspacePage::show_saved_output() {
    const bool saved = session_.saved_output().has_value();
    open_saved_btn->setEnabled(saved);
    open_folder_btn->setEnabled(saved);
}

// Dereferences the session's table and file path without a check, and turns back to the Original
// tab with Result disabled. For a 12-row, 3-column CSV called report.csv the line reads
// "report.csv   ·   12 rows   ·   3 columns".
void WorkspacePage::show_file(const QString& sheet, const QString& findings_line) {
    const Table& table = *session_.dataframe;
    original_model->set_frame(table);
    preview_tabs->setCurrentIndex(0);
    preview_tabs->setTabEnabled(1, false);

    const QString separator = QStringLiteral("   \u00b7   ");
    QString line = QFileInfo(to_qstring(*session_.file_path)).fileName() + separator +
                   grouped(static_cast<std::int64_t>(table.row_count())) + QStringLiteral(" rows") + separator +
                   QString::number(table.column_count()) + QStringLiteral(" columns");
    // An empty sheet means the file was read without one, so the line ends after the column count.
    if (!sheet.isEmpty()) {
        line += separator + QStringLiteral("Sheet: ") + sheet;
    }
    file_info->setText(line);
    findings_box->set_text(findings_line);
}

// Dereferences the session's result without a check; the chart is drawn by show_result_chart
// through result_changed, and the open buttons are left to show_saved_output.
void WorkspacePage::show_result(const QString& summary_text) {
    result_model->set_frame(*session_.result());
    preview_tabs->setTabEnabled(1, true);
    preview_tabs->setCurrentIndex(1);
    summary_box->set_text(summary_text);
    save_result_btn->setEnabled(true);
}

// Hides the chart when either part is missing, so a chart left in the session after its result is
// gone is never drawn.
void WorkspacePage::show_result_chart() {
    const std::optional<SheetChart>& chart = session_.result_chart();
    if (!chart || !session_.result()) {
        result_chart->hide();
        return;
    }
    result_chart->show_table_chart(*session_.result(), *chart);
    result_chart->show();
}

// Leaves the result tab and the result buttons as they are; those follow the session's result
// through show_result_cleared.
void WorkspacePage::show_empty() {
    original_model->set_frame(Table());
    file_info->setText(QString::fromUtf8(NO_FILE_TEXT));
    findings_box->set_text(QString());
    summary_box->set_text(QString::fromUtf8(SUMMARY_START_TEXT));
}

void WorkspacePage::quick_clean() {
    // Any exception from the run is reported by guarded under this title, and show_page is then
    // never reached.
    window_.guarded("quick_clean_unexpected", QStringLiteral("Unable to tidy this file"), [this] {
        // Without a current table the button does nothing and shows no message.
        if (!session_.dataframe) {
            return;
        }
        Workflow workflow;
        workflow.name = "Quick clean";
        workflow.kind = "steps";
        // Two actions run in this order: empty rows are removed first, then duplicates, with an
        // empty columns array as the setting.
        workflow.actions = {Action{"remove_empty_rows", SettingValue::object()},
                            Action{"remove_duplicates", SettingValue{{"columns", SettingValue::array()}}}};
        // run_steps checks the automation against the current table and publishes its result,
        // which reaches this page through result_published.
        workbench_.run_steps(workflow);
        window_.show_page(Page::workspace);
    });
}

void WorkspacePage::save_pending_automation() {
    // Each early return below leaves the saved automations untouched: no pending workflow, a
    // cancelled name dialog, or a name that trimmed_name rejects.
    window_.guarded("save_automation_unexpected", QString::fromUtf8(SAVE_AUTOMATION_FAILED_TITLE), [this] {
        if (!session_.pending_workflow) {
            return;
        }
        const Workflow& pending = *session_.pending_workflow;
        const std::optional<QString> typed =
            window_.dialogs().text_input(window_.dialog_parent(), QStringLiteral("Save automation"),
                                         QStringLiteral("Automation name"), QString::fromStdString(pending.name));
        if (!typed) {
            return;
        }
        const std::optional<std::string> name = trimmed_name(*typed);
        if (!name) {
            return;
        }
        // Works on a copy, so the session's pending workflow keeps its own name; upsert stores the
        // copy under the trimmed name.
        Workflow remembered = pending;
        remembered.name = *name;
        window_.automations().upsert(remembered);
        window_.show_status(QStringLiteral("Automation \u201c%1\u201d saved for next time.").arg(*typed), 6000);
    });
}

// Does nothing when no output has been saved; otherwise hands the saved path to the dialog service
// as a local file URL.
void WorkspacePage::open_saved_file() {
    const std::optional<std::filesystem::path>& saved = session_.saved_output();
    if (!saved) {
        return;
    }
    window_.dialogs().open_url(QUrl::fromLocalFile(to_qstring(*saved)));
}

void WorkspacePage::open_saved_folder() {
    const std::optional<std::filesystem::path>& saved = session_.saved_output();
    if (!saved) {
        return;
    }
    // The error_code overload keeps is_directory from throwing; on an error it returns false and
    // the parent folder is opened instead. For a saved file at /out/report.xlsx the folder opened
    // is /out.
    std::error_code ignored;
    // A split saves into a folder, which is opened itself; a file opens the folder that holds it.
    const std::filesystem::path folder = std::filesystem::is_directory(*saved, ignored) ? *saved : saved->parent_path();
    window_.dialogs().open_url(QUrl::fromLocalFile(to_qstring(folder)));
}

}  // namespace loomtide::ui
