// Saves pictures of the home page, the welcome and the privacy dialog, the demo's result, a messy
// file with long headers and its result, and a grouped sales result with its chart, for looking at
// the window's looks by eye: each at the window's minimum size 900 x 650 and at the size it opens
// with.
//
//   ui_screenshots OUT_FOLDER
//
// Run it under xvfb-run; it uses a scratch data folder and settings file of its own, never the
// user's. It is a look, not a test.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "file_io/reading.h"
#include "screenshot_support.h"
#include "ui/frame/main_window.h"
#include "ui/home/home_page.h"
#include "ui/paths.h"
#include "ui/scripted_dialog_service.h"
#include "ui/workbench.h"
#include "ui/workspace/workspace_page.h"

namespace {

using loomtide::bench::save_picture;

/// A dialog script that shows the dialog over the window, saves the dialog alone and the whole
/// screen, and closes it as Escape would.
std::function<int(QDialog&)> photograph(const QString& folder, const QString& name, bool& saved) {
    return [folder, name, &saved](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        saved = save_picture(dialog.grab(), folder + QStringLiteral("/%1.png").arg(name)) &&
                save_picture(QGuiApplication::primaryScreen()->grabWindow(0),
                             folder + QStringLiteral("/%1-over-window.png").arg(name));
        dialog.hide();
        return static_cast<int>(QDialog::Rejected);
    };
}

}  // namespace

int main(int argc, char* argv[]) {
    const loomtide::bench::ScreenshotRun run(argc, argv, "ui_screenshots");
    if (const int failure = run.failure()) {
        return failure;
    }
    const QString folder = run.out_folder();
    auto dialogs = std::make_shared<loomtide::ui::ScriptedDialogService>();
    loomtide::ui::MainWindow window(std::nullopt, dialogs);
    window.resize(900, 650);
    window.move(0, 0);
    window.show();
    bool ok = true;
    bool welcome_saved = false;
    dialogs->dialog_scripts.push_back(photograph(folder, QStringLiteral("welcome-900x650"), welcome_saved));
    QApplication::processEvents();
    ok = welcome_saved && save_picture(window.grab(), folder + QStringLiteral("/home-900x650.png"));
    // At the smallest size the page scrolls; its lower end holds the saved automations.
    auto* scroll = window.findChild<loomtide::ui::HomePage*>()->findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ok = ok && save_picture(window.grab(), folder + QStringLiteral("/home-900x650-scrolled.png"));
    scroll->verticalScrollBar()->setValue(0);

    bool privacy_saved = false;
    dialogs->dialog_scripts.push_back(photograph(folder, QStringLiteral("privacy-900x650"), privacy_saved));
    window.open_privacy();
    ok = ok && privacy_saved;

    window.resize(1120, 790);
    QApplication::processEvents();
    ok = ok && save_picture(window.grab(), folder + QStringLiteral("/home-1120x790.png"));

    window.resize(900, 650);
    window.findChild<loomtide::ui::HomePage*>()->try_demo();
    QApplication::processEvents();
    ok = ok && save_picture(window.grab(), folder + QStringLiteral("/demo-result-900x650.png"));

    // A messy file with long headers: six lines of findings, then its tidied result.
    const QString messy = run.scratch().filePath(QStringLiteral("Messy contacts.csv"));
    {
        QFile file(messy);
        ok = ok && file.open(QIODevice::WriteOnly);
        QByteArray text = "Order ID,Customer ID,New Department,Contact e-mail address,Delivery instructions\n,,,,\n";
        for (int i = 0; i < 40; ++i) {
            const QByteArray id = QByteArray::number(i % 30);
            text += id + ",C" + id + ",Customer Success," + "margaret.oyelaran" + id +
                    "@example.com,Leave at the back door unless it rains; then ring twice\n";
        }
        file.write(text);
    }
    window.workbench().open_file(loomtide::ui::to_path(messy));
    window.show_page(loomtide::ui::Page::workspace);
    QApplication::processEvents();
    ok = ok && save_picture(window.grab(), folder + QStringLiteral("/workspace-long-findings-900x650.png"));
    window.findChild<loomtide::ui::WorkspacePage*>()->quick_clean();
    QApplication::processEvents();
    ok = ok && save_picture(window.grab(), folder + QStringLiteral("/result-long-headers-900x650.png"));

    // The same findings under a grouped sales report: a long summary with its chart beside it.
    const QString sales = run.scratch().filePath(QStringLiteral("Sales by country.csv"));
    {
        QFile file(sales);
        ok = ok && file.open(QIODevice::WriteOnly);
        file.write(
            "Country,Orders,TotalRevenue,AverageOrderValue\nFrance,12,1840.5,153.4\nGermany,9,1210,134.4\n"
            "Italy,4,380.25,95.1\nSpain,7,902,128.9\nPortugal,3,-120,-40\n");
    }
    window.workbench().publish_result(loomtide::read_table(loomtide::ui::to_path(sales)),
                                      {"Input: 41 rows", "Output: 5 rows", "Grouped by Country", "Orders counted",
                                       "TotalRevenue summed", "AverageOrderValue averaged"},
                                      loomtide::SheetChart{0, 2, "TotalRevenue"});
    QApplication::processEvents();
    ok = ok && save_picture(window.grab(), folder + QStringLiteral("/workspace-sales-chart-900x650.png"));
    for (const auto& call : dialogs->calls) {
        std::fprintf(stderr, "dialog %s: %s / %s\n", qPrintable(call.kind), qPrintable(call.title),
                     qPrintable(call.text));
    }
    return ok ? 0 : 1;
}
