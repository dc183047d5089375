// Pictures of the guided tasks for a visual check: the set-up dialog of every kind (compare and
// add information after both files are chosen and the identifier recommended) at its initial and
// its minimum size, alone and over the window, the window after a comparison at its minimum
// size 900 x 650, and the window after a sales report by country, with its chart, at 900 x 650
// and at 1120 x 790. Not a test.
//
//   guided_shots OUT_FOLDER
//
// Run it under xvfb-run; it uses a scratch data folder and settings file of its own, never the
// user's.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include "screenshot_support.h"
#include "ui/frame/main_window.h"
#include "ui/guided/guided_tasks.h"
#include "ui/guided/template_dialog.h"
#include "ui/scripted_dialog_service.h"
#include "ui/task_templates.h"
#include "ui/widgets/file_picker.h"

namespace {

using loomtide::bench::save_picture;

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool save_shown(QWidget& widget, const QString& path) {
    widget.show();
    QApplication::processEvents();
    return save_picture(widget.grab(), path);
}

}  // namespace

int main(int argc, char* argv[]) {
    const loomtide::bench::ScreenshotRun run(argc, argv, "guided_shots");
    if (const int failure = run.failure()) {
        return failure;
    }
    const QTemporaryDir& scratch = run.scratch();
    const QDir out(run.out_folder());
    // The welcome has been seen, so the first dialog shown is the first task's.
    QSettings().setValue(QStringLiteral("welcome_0_2_shown"), true);

    const auto file = [&](const char* name) { return QDir(scratch.path()).filePath(QString::fromLatin1(name)); };
    bool ok = write(file("older.csv"), "EmployeeID,Name,Department,Email\n1,Ann,Sales,ann@x\n2,Bob,Ops,bob@x\n") &&
              write(file("newer.csv"), "EmployeeID,Name,Department,Email\n2,Bob,Sales,bob@x\n3,Cy,Ops,cy@x\n") &&
              write(file("orders.csv"),
                    "OrderID,Country,Customer Name,Quantity,Unit Price,Discount %,Order Date,Notes\n"
                    "1,France,Ann,3,2.5,10,2024-03-01,first\n2,Germany,Bob,1,4,,2024-03-02,\n"
                    "3,Italy,Cy,5,3,,2024-03-03,\n4,France,Di,2,6,5,2024-03-04,\n5,Spain,Ed,4,1.5,,2024-03-05,\n");

    auto dialogs = std::make_shared<loomtide::ui::ScriptedDialogService>();
    loomtide::ui::MainWindow window(std::nullopt, dialogs);
    window.resize(900, 650);
    window.move(0, 0);
    window.show();
    QApplication::processEvents();

    for (const auto& task : loomtide::ui::TEMPLATES) {
        const std::string kind(task.kind);
        if (loomtide::ui::works_on_chosen_file(kind)) {
            dialogs->open_file_answers.push_back(file("orders.csv"));
        }
        dialogs->dialog_scripts.push_back([&, kind](QDialog& shown) {
            auto& dialog = dynamic_cast<loomtide::ui::TemplateDialog&>(shown);
            if (kind == "compare" || kind == "merge") {
                dialogs->open_file_answers.push_back(file("older.csv"));
                dialog.field<loomtide::ui::FilePicker>("first")->choose();
                dialogs->open_file_answers.push_back(file("newer.csv"));
                dialog.field<loomtide::ui::FilePicker>("second")->choose();
            }
            const QString name = QString::fromStdString(kind);
            ok = save_shown(dialog, out.filePath(name + QStringLiteral("-dialog.png"))) && ok;
            ok = save_picture(QGuiApplication::primaryScreen()->grabWindow(0),
                              out.filePath(name + QStringLiteral("-over-window.png"))) &&
                 ok;
            dialog.resize(dialog.minimumSize());
            ok = save_shown(dialog, out.filePath(name + QStringLiteral("-dialog-min.png"))) && ok;
            dialog.hide();
            // The comparison and the sales report run, so the window shows their results.
            return kind == "compare" || kind == "sales" ? static_cast<int>(QDialog::Accepted)
                                                        : static_cast<int>(QDialog::Rejected);
        });
        window.findChild<loomtide::ui::GuidedTasks*>()->launch_template(kind);
        if (kind == "compare") {
            ok = save_shown(window, out.filePath(QStringLiteral("compare-result-window.png"))) && ok;
        }
        if (kind == "sales") {
            ok = save_shown(window, out.filePath(QStringLiteral("sales-result-window.png"))) && ok;
            window.resize(1120, 790);
            ok = save_shown(window, out.filePath(QStringLiteral("sales-result-window-large.png"))) && ok;
            window.resize(900, 650);
        }
    }
    for (const auto& call : dialogs->calls) {
        if (call.kind == QStringLiteral("warning")) {
            std::fprintf(stderr, "warning %s: %s\n", qPrintable(call.title), qPrintable(call.text));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
