#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace loomtide::ui {

class DataFrameModel;
class MainWindow;
class Session;

/// The advanced editor: a custom automation built step by step against a loaded file.
class AdvancedPage : public QWidget {
    Q_OBJECT

public:
    AdvancedPage(MainWindow& window, QWidget* parent = nullptr);

    QLabel* advanced_file = nullptr;
    QComboBox* sheet_combo = nullptr;
    QComboBox* workflow_combo = nullptr;
    QLineEdit* name_edit = nullptr;
    QLabel* unsaved = nullptr;
    QListWidget* action_list = nullptr;
    QPushButton* advanced_run = nullptr;
    QTabWidget* advanced_tabs = nullptr;
    DataFrameModel* adv_original_model = nullptr;
    DataFrameModel* adv_result_model = nullptr;
    QLabel* adv_summary = nullptr;

    /// Back to the look of an editor without a file, a name or steps.
    void show_empty();

    /// "Build something for my file": a new custom automation over a chosen file.
    void create_custom();
    /// "Advanced editor": shows the editor as it was left.
    void open_advanced();

public slots:
    /// Redraws the step list from the session's steps; Run needs a table and a step.
    void refresh_actions();

private:
    void _build();
    void _show_result_cleared();

    MainWindow& window_;
    Session& session_;
};

}  // namespace loomtide::ui
