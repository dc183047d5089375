// Pictures of a run refused for renamed columns: the real warning box with "Match columns…", and
// the match dialog over the window at its minimum size, first as opened (one guess chosen, one
// row still open) and then with every row chosen. Not a test.
//
//   match_screenshots OUT_FOLDER
//
// Run it under xvfb-run; its data folder and settings live in a scratch folder it removes.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "screenshot_support.h"
#include "ui/dialogs/match_columns_dialog.h"
#include "ui/frame/main_window.h"
#include "ui/home/automation_list.h"
#include "ui/qt_dialog_service.h"
#include "ui/scripted_dialog_service.h"

namespace {

using loomtide::bench::save_picture;

bool save_screen(const QString& path) {
    QApplication::processEvents();
    return save_picture(QGuiApplication::primaryScreen()->grabWindow(0), path);
}

}  // namespace

int main(int argc, char* argv[]) {
    const loomtide::bench::ScreenshotRun run(argc, argv, "match_screenshots");
    if (const int failure = run.failure()) {
        return failure;
    }
    const QTemporaryDir& scratch = run.scratch();
    const QString folder = run.out_folder();

    // Next week's export: "Country" became "Land" and "UnitPrice" became "Unit_Price".
    const QString orders = QDir(scratch.path()).filePath(QStringLiteral("Orders next week.csv"));
    QFile file(orders);
    if (!file.open(QIODevice::WriteOnly)) {
        return 1;
    }
    file.write("OrderID,OrderDate,Land,Quantity,Unit_Price\n1,2026-01-15,France,2,4.5\n2,2026-02-01,Spain,1,10\n");
    file.close();

    // The real warning box, closed as soon as it has been photographed.
    bool ok = true;
    {
        loomtide::ui::QtDialogService real;
        QWidget host;
        host.resize(900, 650);
        host.show();
        QTimer::singleShot(300, [&] {
            ok = save_screen(folder + QStringLiteral("/match-warning.png"));
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->reject();
            }
        });
        real.warning_with_action(&host, QStringLiteral("This automation can't run"),
                                 QStringLiteral("This workflow requires the column \"Country\", but it was not "
                                                "found in this file.\n\nAvailable columns:\nOrderID\nOrderDate\nLand\n"
                                                "Quantity\nUnit_Price"),
                                 QStringLiteral("Match columns\u2026"));
    }

    auto dialogs = std::make_shared<loomtide::ui::ScriptedDialogService>();
    loomtide::ui::MainWindow window(std::nullopt, dialogs);
    window.resize(900, 650);
    window.move(0, 0);
    window.show();
    QApplication::processEvents();
    dialogs->clear_calls();
    dialogs->open_file_answers.push_back(orders);
    dialogs->warning_action_answers.push_back(true);
    dialogs->dialog_scripts.push_back([&](QDialog& dialog) {
        auto& match = dynamic_cast<loomtide::ui::MatchColumnsDialog&>(dialog);
        match.show();
        QApplication::processEvents();
        ok = ok && save_picture(match.grab(), folder + QStringLiteral("/match-dialog.png")) &&
             save_screen(folder + QStringLiteral("/match-dialog-over-window.png"));
        for (QComboBox* choice : match.choices) {
            if (choice->currentIndex() == 0) {
                choice->setCurrentText(QStringLiteral("Land"));
            }
        }
        ok = ok && save_picture(match.grab(), folder + QStringLiteral("/match-dialog-chosen.png"));
        match.run_once_btn->click();
        match.hide();
        return match.result();
    });
    auto* automations = window.findChild<loomtide::ui::AutomationList*>();
    automations->automation_list->setCurrentRow(0);
    automations->run_selected();
    QApplication::processEvents();
    ok = ok && save_picture(window.grab(), folder + QStringLiteral("/match-result-900x650.png"));
    // Many renamed columns: the rows scroll and the buttons stay in view.
    std::vector<loomtide::ColumnMatch> many;
    std::vector<std::string> file_columns;
    for (int column = 1; column <= 9; ++column) {
        many.push_back({"Old column " + std::to_string(column), std::nullopt});
        file_columns.push_back("New column " + std::to_string(column));
    }
    loomtide::ui::MatchColumnsDialog crowded(many, file_columns, true, &window);
    crowded.show();
    QApplication::processEvents();
    ok = ok && save_picture(crowded.grab(), folder + QStringLiteral("/match-dialog-nine-rows.png"));
    crowded.hide();
    for (const auto& call : dialogs->calls) {
        std::fprintf(stderr, "dialog %s: %s\n", qPrintable(call.kind), qPrintable(call.title));
    }
    return ok ? 0 : 1;
}
