#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace loomtide::ui {

class BarChart;
class DataFrameModel;
class LineCappedLabel;
class Session;
class WindowFrame;
class Workbench;

/// Lines the findings and the summary show before they scroll.
inline constexpr int BOX_LINES = 4;

inline constexpr const char* SUMMARY_START_TEXT = "Your result and a simple summary will appear here.";

/// The workspace: the current file with its findings, the previews of the table and the result,
/// and the result's summary, its chart if it has one, with the buttons that save it, open it and remember its
/// automation. It shows what the run service publishes; its own buttons ask the run service to work.
class WorkspacePage : public QWidget {
    Q_OBJECT

public:
    WorkspacePage(WindowFrame& window, QWidget* parent = nullptr);

    QLabel* file_info = nullptr;
    /// The findings box, and the label inside it that holds their text.
    LineCappedLabel* findings_box = nullptr;
    QLabel* findings = nullptr;
    QPushButton* quick_clean_btn = nullptr;
    QTabWidget* preview_tabs = nullptr;
    QTableView* original_view = nullptr;
    QTableView* result_view = nullptr;
    DataFrameModel* original_model = nullptr;
    DataFrameModel* result_model = nullptr;
    /// The summary's box, and the label inside it that holds its lines.
    LineCappedLabel* summary_box = nullptr;
    QLabel* summary = nullptr;
    /// The result's chart beside the summary lines; hidden for a result without one.
    BarChart* result_chart = nullptr;
    QPushButton* save_result_btn = nullptr;
    QPushButton* save_auto_btn = nullptr;
    QPushButton* open_saved_btn = nullptr;
    QPushButton* open_folder_btn = nullptr;

    /// Back to the look of a window without a file: no file line, findings, preview or summary.
    void show_empty();

public slots:
    void quick_clean();
    /// "Remember this setup…": stores the automation that produced the shown result.
    void save_pending_automation();
    void open_saved_file();
    void open_saved_folder();

private:
    void build();
    /// The result's buttons, in one row beside the preview's tabs.
    QWidget* build_result_buttons();
    void show_result_cleared();
    void show_saved_output();
    void show_file(const QString& sheet, const QString& findings_line);
    void show_result(const QString& summary_text);
    /// Draws the session's result chart, or hides it when the result has none.
    void show_result_chart();
    /// Enables "Remember this setup…": only a completed guided task offers it.
    void offer_to_remember();

    WindowFrame& window_;
    Session& session_;
    Workbench& workbench_;
};

}  // namespace loomtide::ui
