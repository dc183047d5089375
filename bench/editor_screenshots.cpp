// Pictures of the advanced editor and the step dialog as users see them, for looking at the
// layout (nothing clipped at the window's minimum size). Not a test.
//
//   editor_screenshots OUT_FOLDER
//
// Run it under xvfb-run; its data folder and settings live in a scratch folder it removes.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include "core/logging_setup.h"
#include "file_io/export.h"
#include "screenshot_support.h"
#include "ui/dialogs/action_dialog.h"
#include "ui/editor/advanced_page.h"
#include "ui/editor/editor_file_bar.h"
#include "ui/editor/editor_preview.h"
#include "ui/editor/step_editor.h"
#include "ui/frame/main_window.h"
#include "ui/paths.h"
#include "ui/scripted_dialog_service.h"
#include "ui/session.h"

namespace {

using loomtide::Action;
using loomtide::SettingValue;

// Renders the widget as drawn after pending events. Returns false when the picture cannot be
// saved.
bool save(QWidget& widget, const QString& path) {
    widget.repaint();
    // A box that grows with its text settles its scroll bar on the second pass.
    QApplication::processEvents();
    QApplication::processEvents();
    return loomtide::bench::save_picture(widget.grab(), path);
}

// Writes 60 orders. Region cycles through 4 values and product through 3, quantity runs 1 to 7 and
// price 2.5 to 4.5, all dated in March 2024. Row 0 is "1000,North,Tea,1,2.5,2024-03-01". The path
// is returned even when the file could not be opened.
QString write_orders(const QTemporaryDir& scratch) {
    const QString path = QDir(scratch.path()).filePath(QStringLiteral("Weekly_Orders_Export_March.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("OrderID,Region,Product,Quantity,Unit Price,Order Date\n");
        const char* regions[] = {"North", "South", "East", "West"};
        const char* products[] = {"Tea", "Coffee", "Cocoa"};
        for (int i = 0; i < 60; ++i) {
            // The two-string arg fills %2 and %3 at once, and the day is zero-padded to two
            // digits.
            file.write(QStringLiteral("%1,%2,%3,%4,%5,2024-03-%6\n")
                           .arg(1000 + i)
                           .arg(QString::fromLatin1(regions[i % 4]), QString::fromLatin1(products[i % 3]))
                           .arg(1 + i % 7)
                           .arg(2.5 + i % 3)
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                           .toUtf8());
        }
    }
    return path;
}

// Steps shown in the editor; main refers to them by index, with 1 as the filter step and 2 as the
// calculated column. The formula brackets "Unit Price" because the name has a space.
const std::vector<Action> STEPS{
    Action{"remove_empty_rows", SettingValue::object()},
    Action{"filter", SettingValue::parse(R"({"logic":"OR","conditions":[)"
                                         R"({"column":"Region","condition":"equals","value":"North"},)"
                                         R"({"column":"Quantity","condition":"greater_than","value":"4"}]})")},
    Action{"calculate_column", SettingValue::parse(R"({"name":"Total","formula":"Quantity * [Unit Price]"})")},
};

}  // namespace

int main(int argc, char* argv[]) {
    const loomtide::bench::ScreenshotRun run(argc, argv, "editor_screenshots");
    // The failure is 1 without a scratch folder and 2 without an out folder.
    if (const int failure = run.failure()) {
        return failure;
    }
    const QTemporaryDir& scratch = run.scratch();
    loomtide::configure_logging();
    // The settings live in the scratch folder set up by ScreenshotRun, so this flag never reaches
    // the user's settings.
    QSettings().setValue(QStringLiteral("welcome_0_2_shown"), true);
    const QDir out(run.out_folder());

    auto dialogs = std::make_shared<loomtide::ui::ScriptedDialogService>();
    loomtide::ui::MainWindow window(std::nullopt, dialogs);
    loomtide::ui::AdvancedPage& page = *window.findChild<loomtide::ui::AdvancedPage*>();
    // The scripted answer must be queued before the "choose file" click below, which consumes it
    // in place of a real file dialog.
    dialogs->open_file_answers.push_back(write_orders(scratch));
    window.show();
    page.open_advanced();
    // Before a file nothing can run, be previewed or be undone: the buttons as they look disabled.
    window.resize(900, 650);
    QApplication::processEvents();
    bool saved = save(window, out.filePath(QStringLiteral("editor-disabled-900x650.png")));
    window.resize(1120, 790);
    page.file_bar->choose_file_btn->click();
    // Replaces the session's steps directly; refresh_actions makes the list show them, and
    // mark_dirty shows the page as unsaved.
    window.session().actions = STEPS;
    page.steps->refresh_actions();
    page.name_edit->setText(QStringLiteral("Weekly north orders"));
    page.mark_dirty();
    page.steps->action_list->setCurrentRow(1);
    QApplication::processEvents();

    // The save is written first so that it runs even after an earlier failure; the && does not
    // skip it.
    saved = save(window, out.filePath(QStringLiteral("editor-1120x790.png"))) && saved;
    window.resize(900, 650);
    QApplication::processEvents();
    saved = save(window, out.filePath(QStringLiteral("editor-900x650.png"))) && saved;
    page.advanced_run->click();
    saved = save(window, out.filePath(QStringLiteral("editor-run-900x650.png"))) && saved;
    page.steps->action_list->setCurrentRow(0);
    page.preview_btn->click();
    saved = save(window, out.filePath(QStringLiteral("editor-preview-900x650.png"))) && saved;

    // A workbook of two sheets shows the sheet choice, which takes room from the step list.
    const QString book = QDir(scratch.path()).filePath(QStringLiteral("Orders.xlsx"));
    // This copies the table loaded from the orders file, so it needs the earlier file choice to
    // have succeeded.
    const loomtide::Table orders = *window.session().dataframe;
    loomtide::save_workbook_sheets({{"March", orders}, {"April", orders}}, loomtide::ui::to_path(book));
    dialogs->open_file_answers.push_back(book);
    page.file_bar->choose_file_btn->click();
    page.steps->action_list->setCurrentRow(2);
    saved = save(window, out.filePath(QStringLiteral("editor-workbook-900x650.png"))) && saved;

    QStringList columns{"OrderID", "Region", "Product", "Quantity", "Unit Price", "Order Date"};
    // Opens the step dialog to edit the existing filter step.
    loomtide::ui::ActionDialog filter(columns, STEPS[1], *dialogs, &window);
    filter.show();
    saved = save(filter, out.filePath(QStringLiteral("step-dialog-filter.png"))) && saved;
    // Shrinking to the minimum size shows whether anything is clipped there.
    filter.resize(filter.minimumSize());
    saved = save(filter, out.filePath(QStringLiteral("step-dialog-filter-minimum.png"))) && saved;
    loomtide::ui::ActionDialog calculate(columns, STEPS[2], *dialogs, &window);
    calculate.show();
    saved = save(calculate, out.filePath(QStringLiteral("step-dialog-calculate.png"))) && saved;
    // With no step given, the dialog starts empty and the kind is chosen by hand.
    loomtide::ui::ActionDialog clean(columns, std::nullopt, *dialogs, &window);
    clean.select_kind("clean_text");
    clean.show();
    saved = save(clean, out.filePath(QStringLiteral("step-dialog-clean.png"))) && saved;

    // Reports every dialog the window asked for, so messages that would have popped up can be read
    // on stderr.
    for (const auto& call : dialogs->calls) {
        std::fprintf(stderr, "dialog %s: %s\n", qPrintable(call.title), qPrintable(call.text));
    }
    return saved ? 0 : 1;
}
