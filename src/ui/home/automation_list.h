#pragma once

#include <cstddef>
#include <optional>

#include <QWidget>

#include "core/models.h"

class QListWidget;
class QPushButton;

namespace loomtide::ui {

class Session;
class WindowFrame;

/// The saved automations on the home page: the list, and running, renaming, copying and deleting
/// the selected one. An automation of steps runs on a file chosen now; a guided one is handed on.
class AutomationList : public QWidget {
    Q_OBJECT

public:
    AutomationList(WindowFrame& window, QWidget* parent = nullptr);

    QListWidget* automation_list = nullptr;
    QPushButton* run_button = nullptr;
    QPushButton* rename_button = nullptr;
    QPushButton* copy_button = nullptr;
    QPushButton* delete_button = nullptr;

public slots:
    void run_selected();
    void rename_selected();
    void duplicate_selected();
    void delete_selected();

signals:
    /// A remembered guided automation runs again.
    void guided_automation_chosen(const loomtide::Workflow& workflow);
    /// "Advanced editor".
    void editor_requested();

private:
    void build();
    void redraw_list();
    /// The row of the selected automation, or nothing.
    std::optional<std::size_t> selected_row() const;
    /// Stores an automation whose columns were matched to a renamed file in place of the original.
    void keep_matched(const Workflow& run, const Workflow& matched);

    WindowFrame& window_;
    Session& session_;
};

}  // namespace loomtide::ui
