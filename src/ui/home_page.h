#pragma once

#include <QWidget>

class QListWidget;

namespace loomtide::ui {

class MainWindow;
class Session;

/// The home page: the guided tasks and the saved automations, which it loads, lists, runs,
/// renames, copies, deletes and remembers.
class HomePage : public QWidget {
    Q_OBJECT

public:
    HomePage(MainWindow& window, QWidget* parent = nullptr);

    QListWidget* automation_list = nullptr;

    /// Loads the saved automations from the store into the session.
    void _load_workflows();

public slots:
    /// The once-per-start welcome check.
    void _first_launch();
    /// "Remember this setup…": stores the automation that produced the shown result.
    void save_pending_automation();

private:
    MainWindow& window_;
    Session& session_;
};

}  // namespace loomtide::ui
