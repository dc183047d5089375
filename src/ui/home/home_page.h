#pragma once

#include <vector>

#include <QString>
#include <QWidget>

#include "core/models.h"

class QPushButton;
class QVBoxLayout;

namespace loomtide::ui {

class AutomationList;
class Session;
class WindowFrame;

/// The home page: the guided task cards, the way into the editor, the saved automations
/// (`AutomationList`), the first-launch welcome and the demo. Which guided task or editor opens
/// is the window's wiring: the page only says what the user chose.
class HomePage : public QWidget {
    Q_OBJECT

public:
    HomePage(WindowFrame& window, QWidget* parent = nullptr);

    /// The eight task cards, in the order of the task table.
    std::vector<QPushButton*> cards;
    AutomationList* automations = nullptr;

public slots:
    /// The once-per-start welcome check.
    void first_launch();
    /// Runs the starter automation over the demo workbook.
    void try_demo();

signals:
    /// A card, or the welcome's "own" choice, starts the guided task of `kind`.
    void task_chosen(const QString& kind);
    /// A remembered guided automation runs again.
    void guided_automation_chosen(const loomtide::Workflow& workflow);
    /// "Build something for my file".
    void custom_automation_requested();
    /// "Advanced editor".
    void editor_requested();

private:
    void build();
    void build_cards(QVBoxLayout* layout);

    WindowFrame& window_;
    Session& session_;
};

}  // namespace loomtide::ui
