#include <QApplication>

#include "core/logging_setup.h"
#include "ui/frame/main_window.h"
#include "ui/frame/style.h"
#include "ui/frame/window_icon.h"
#include "ui/window_handover.h"

int main(int argc, char* argv[]) {
    // The log comes first, so that its start line is written even if the window fails to start.
    loomtide::configure_logging();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Loomtide"));
    QApplication::setOrganizationName(QStringLiteral("Loomtide"));
    QApplication::setOrganizationDomain(QStringLiteral("loomtide.app"));
    // The desktop matches the window to its menu entry by this name; dialogs show the program's icon.
    QApplication::setDesktopFileName(QStringLiteral(LOOMTIDE_APP_ID));
    QApplication::setWindowIcon(loomtide::ui::window_icon());
    // One window per data folder: a second start brings the running one to the front and ends.
    loomtide::ui::WindowHandover handover(loomtide::data_directory());
    if (handover.hand_over_or_listen()) {
        loomtide::log_info("Handed over to the running window");
        return 0;
    }
    loomtide::ui::apply_style(app);
    loomtide::ui::MainWindow window;
    QObject::connect(&handover, &loomtide::ui::WindowHandover::raise_requested, &window,
                     &loomtide::ui::MainWindow::come_to_front);
    window.show();
    return QApplication::exec();
}
