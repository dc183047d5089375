#include "ui/home_page.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/main_window.h"
#include "ui/session.h"

namespace loomtide::ui {

// The home page is a frame for now: the saved automations and the guided task cards fill it later.
HomePage::HomePage(MainWindow& window, QWidget* parent) : QWidget(parent), window_(window), session_(window.session()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("What would you like to do with your spreadsheet?"), this);
    heading->setObjectName(QStringLiteral("heading"));
    layout->addWidget(heading);
    automation_list = new QListWidget(this);
    layout->addWidget(automation_list, 1);
}

void HomePage::_load_workflows() {
    // The automation store fills the session's automations and the list once it is wired in.
}

void HomePage::_first_launch() {
    // The welcome check runs here, once per start.
}

void HomePage::save_pending_automation() {
    // "Remember this setup…" stores the pending automation once the home page's automations are wired in.
}

}  // namespace loomtide::ui
