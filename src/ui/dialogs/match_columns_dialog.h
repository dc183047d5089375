#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "engine/column_guess.h"
#include "engine/column_mapping.h"

class QComboBox;
class QPushButton;

namespace loomtide::ui {

/// "Match columns…": one row per column the automation reads and the file lacks, each with a
/// choice among the file's columns (the guess preselected), and the buttons "Run once", "Run and
/// update automation" and "Cancel". The run buttons stay disabled until every row has a column.
class MatchColumnsDialog : public QDialog {
    Q_OBJECT

public:
    enum class Choice { cancel, run_once, run_and_update };

    /// Without `can_update` (nothing stored to update, as for the demo) only "Run once" is offered.
    MatchColumnsDialog(const std::vector<ColumnMatch>& matches, const std::vector<std::string>& file_columns,
                       bool can_update, QWidget* parent = nullptr);

    /// One drop-down per missing column, in the order of the rows; entry 0 is "Choose a column".
    std::vector<QComboBox*> choices;
    QPushButton* run_once_btn = nullptr;
    QPushButton* run_update_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

    Choice choice() const noexcept { return choice_; }
    /// Each missing column to the file's column chosen for it.
    ColumnMapping mapping() const;

private:
    void update_buttons();
    void finish(Choice choice);

    std::vector<std::string> missing_;
    std::vector<std::string> file_columns_;
    Choice choice_ = Choice::cancel;
};

}  // namespace loomtide::ui
