#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/models.h"

class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace loomtide::ui {

class MainWindow;
class Session;

/// The home page: the guided task cards and the saved automations, which it loads, lists, runs,
/// renames, copies, deletes and remembers; the first-launch welcome and the demo.
///
/// Every change of the list is made in memory first and then written whole; a write that fails
/// leaves the change in memory (the next successful write stores it) and the lists as they were.
class HomePage : public QWidget {
    Q_OBJECT

public:
    HomePage(MainWindow& window, QWidget* parent = nullptr);

    /// The eight task cards, in the order of the task table.
    std::vector<QPushButton*> cards;
    QListWidget* automation_list = nullptr;
    QPushButton* run_button = nullptr;
    QPushButton* rename_button = nullptr;
    QPushButton* copy_button = nullptr;
    QPushButton* delete_button = nullptr;

    /// Loads the saved automations from the store into the session; a failure is reported and
    /// leaves an empty list.
    void _load_workflows();
    /// Redraws the home list and the editor's automation choice from the session's list.
    void refresh_automations();
    /// Stores `workflow`, replacing in place the first automation of the same name (under case
    /// folding, whatever its kind) or appending it; then writes the list. Raises WorkflowError when
    /// the write fails, after the list in memory has changed.
    void _upsert(const Workflow& workflow);
    /// `base`, or "{base} 2", "{base} 3"... : the first name no automation has under case folding.
    std::string _unique_name(const std::string& base) const;

    /// Starts the guided task of `key` (a card, or the welcome's "own" choice).
    void launch_template(const QString& key);
    /// Runs a remembered guided task again.
    void run_special(const Workflow& workflow);

public slots:
    /// The once-per-start welcome check.
    void _first_launch();
    /// Runs the starter automation over the demo workbook.
    void try_demo();
    /// "Remember this setup…": stores the automation that produced the shown result.
    void save_pending_automation();
    void run_selected();
    void rename_selected();
    void duplicate_selected();
    void delete_selected();

private:
    void _build();
    void _build_cards(QVBoxLayout* layout);
    void _build_automations(QVBoxLayout* layout);
    void _redraw_list();
    /// The row of the selected automation, or nothing.
    std::optional<std::size_t> _selected_row() const;
    /// Takes `workflows` as the list in memory, writes it whole and redraws the lists.
    void _write_workflows(std::vector<Workflow> workflows);
    /// Stores an automation whose columns were matched to a renamed file in place of the original.
    void _keep_matched(const Workflow& matched);

    MainWindow& window_;
    Session& session_;
};

}  // namespace loomtide::ui
