#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/main_window.h"

namespace loomtide::ui {

// The home page is a frame for now: the saved automations and the guided task cards fill it later.
QWidget* MainWindow::_home_page() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("What would you like to do with your spreadsheet?"), page);
    heading->setObjectName(QStringLiteral("heading"));
    layout->addWidget(heading);
    automation_list = new QListWidget(page);
    layout->addWidget(automation_list, 1);
    return page;
}

void MainWindow::_load_workflows() {
    // The automation store fills `workflows` and the list once it is wired in.
}

void MainWindow::_first_launch() {
    // The welcome check runs here, once per start.
}

void MainWindow::save_pending_automation() {
    // "Remember this setup…" stores `pending_workflow` once the home page's automations are wired in.
}

}  // namespace loomtide::ui
