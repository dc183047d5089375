#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/table.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace loomtide::ui {

class DataFrameModel;
class LineCappedLabel;
class WindowFrame;

/// The editor's right-hand column: the original table and the table its steps made, the line that
/// sums up the last run or preview, and "Save result…", which saves the session's result.
class EditorPreview : public QWidget {
    Q_OBJECT

public:
    EditorPreview(WindowFrame& window, QWidget* parent = nullptr);

    QTabWidget* advanced_tabs = nullptr;
    DataFrameModel* adv_original_model = nullptr;
    DataFrameModel* adv_result_model = nullptr;
    QLabel* adv_summary = nullptr;
    QPushButton* save_result_btn = nullptr;

    /// Shows `table` as the original, in front.
    void show_original(const Table& table);
    /// Empties the original while another table is read.
    void clear_original();
    /// Shows a table that the steps made, in front, under `heading` and its statistics.
    void show_outcome(const Table& table, const QString& heading, const std::vector<std::string>& statistics);
    /// Back to the look of an editor without a file.
    void show_empty();

private:
    void show_result_cleared();

    /// The box that holds `adv_summary`, at most four lines high.
    LineCappedLabel* summary_box_ = nullptr;
};

}  // namespace loomtide::ui
