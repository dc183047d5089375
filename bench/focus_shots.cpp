// Pictures of the keyboard focus: on each page and in the dialogs, one control of every kind
// (class and object name) is given the focus as Tab would give it, and the part of the window
// around it is saved, with one picture of the whole page. For looking at focus edges, current
// items and selections by eye. Not a test.
//
//   focus_shots OUT_FOLDER
//
// Run it offscreen or under xvfb-run; it uses a scratch data folder and settings file of its own,
// never the user's. The window is reached as a user reaches it: a dropped file, buttons pressed
// by their texts.
#include <cstdio>
#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTabBar>
#include <QTableView>
#include <QUrl>

#include "core/logging_setup.h"
#include "screenshot_support.h"
#include "storage/workflow_store.h"
#include "ui/frame/main_window.h"
#include "ui/scripted_dialog_service.h"

namespace {

using loomtide::bench::save_picture;

/// The first shown, enabled button of `top` whose text, or a task card's title line, is `text`.
QPushButton* button_named(QWidget& top, const QString& text) {
    for (QPushButton* button : top.findChildren<QPushButton*>()) {
        const bool named = button->text() == text || button->text().startsWith(text + QLatin1Char('\n'));
        if (named && button->isVisible() && button->isEnabled()) {
            return button;
        }
    }
    return nullptr;
}

bool press(QWidget& top, const QString& text) {
    QPushButton* button = button_named(top, text);
    if (button == nullptr) {
        std::fprintf(stderr, "no button \"%s\"\n", qPrintable(text));
        return false;
    }
    button->click();
    QApplication::processEvents();
    return true;
}

/// A kind of control as the style sheet tells them apart: its class and object name.
QString kind_of(const QWidget& widget) {
    QString kind = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty() && !widget.objectName().startsWith(QLatin1String("qt_"))) {
        kind += QLatin1Char('-') + widget.objectName();
    }
    return kind;
}

/// Gives the focus to one control of each kind in `top`, as Tab would, and saves the part around
/// it; a list or table gets a current item first, so that its current item shows.
bool shoot_focus(QWidget& top, const QString& folder, const QString& page) {
    top.activateWindow();
    QApplication::processEvents();
    bool ok = save_picture(top.grab(), folder + QStringLiteral("/%1.png").arg(page));
    QSet<QString> seen;
    for (QWidget* widget : top.findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || (widget->focusPolicy() & Qt::TabFocus) == 0 ||
            widget->focusProxy() != nullptr) {
            continue;
        }
        const QString kind = kind_of(*widget);
        if (seen.contains(kind)) {
            continue;
        }
        seen.insert(kind);
        if (auto* view = qobject_cast<QAbstractItemView*>(widget);
            view != nullptr && view->model() != nullptr && view->model()->rowCount() > 0) {
            view->setCurrentIndex(view->model()->index(std::min(1, view->model()->rowCount() - 1), 0));
        }
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (QApplication::focusWidget() != widget) {
            std::fprintf(stderr, "%s: %s did not take the focus\n", qPrintable(page), qPrintable(kind));
        }
        const QRect around =
            QRect(widget->mapTo(&top, QPoint(0, 0)), widget->size()).adjusted(-16, -16, 16, 16) & top.rect();
        ok = save_picture(top.grab(around), folder + QStringLiteral("/%1-%2.png").arg(page, kind)) && ok;
    }
    return ok;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// Drops a file on the window, as from a file manager.
void drop(QWidget& window, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPointF centre(window.width() / 2.0, window.height() / 2.0);
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent dropped(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &dropped);
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char* argv[]) {
    const loomtide::bench::ScreenshotRun run(argc, argv, "focus_shots");
    if (const int failure = run.failure()) {
        return failure;
    }
    const QString folder = run.out_folder();
    const QString orders = QDir(run.scratch().path()).filePath(QStringLiteral("Orders.csv"));
    bool ok = write(orders,
                    "OrderID,Country,Customer,Quantity\n1,France,Ann,3\n2,Germany,Bob,1\n2,Germany,Bob,1\n"
                    "3,Italy,Cy,5\n,,,\n4,France, Di ,2\n");
    QSettings().setValue(QStringLiteral("welcome_0_2_shown"), true);
    // Two saved automations, so the home list has a selected entry and one beside it.
    loomtide::Workflow weekly;
    weekly.name = "Weekly orders";
    weekly.actions = {loomtide::Action{"remove_empty_rows", loomtide::SettingValue::object()}};
    loomtide::Workflow monthly = weekly;
    monthly.name = "Monthly report";
    loomtide::WorkflowStore(loomtide::data_directory() / "workflows.json").save_all({weekly, monthly});

    auto dialogs = std::make_shared<loomtide::ui::ScriptedDialogService>();
    loomtide::ui::MainWindow window(std::nullopt, dialogs);
    window.resize(1120, 790);
    window.move(0, 0);
    window.show();
    window.activateWindow();
    QApplication::processEvents();

    // The workspace with a result.
    drop(window, orders);
    ok = press(window, QStringLiteral("Tidy these up")) && ok;
    ok = shoot_focus(window, folder, QStringLiteral("workspace")) && ok;
    ok = press(window, QStringLiteral("\u2190  Home")) && ok;
    ok = shoot_focus(window, folder, QStringLiteral("home")) && ok;

    // A dialog is photographed while it is on screen, then closed as Escape would.
    const auto photograph = [&](const QString& name) {
        dialogs->dialog_scripts.push_back([&ok, folder, name](QDialog& dialog) {
            dialog.show();
            dialog.activateWindow();
            QApplication::processEvents();
            ok = shoot_focus(dialog, folder, name) && ok;
            return static_cast<int>(QDialog::Rejected);
        });
    };
    photograph(QStringLiteral("privacy"));
    ok = press(window, QStringLiteral("Privacy")) && ok;
    dialogs->open_file_answers.push_back(orders);
    photograph(QStringLiteral("guided"));
    ok = press(window, QStringLiteral("Clean my data")) && ok;

    ok = press(window, QStringLiteral("Advanced editor")) && ok;
    dialogs->open_file_answers.push_back(orders);
    ok = press(window, QStringLiteral("Choose file\u2026")) && ok;
    ok = shoot_focus(window, folder, QStringLiteral("editor")) && ok;
    photograph(QStringLiteral("step"));
    ok = press(window, QStringLiteral("+ Add")) && ok;

    for (const auto& call : dialogs->calls) {
        if (call.kind == QStringLiteral("warning")) {
            std::fprintf(stderr, "warning %s: %s\n", qPrintable(call.title), qPrintable(call.text));
        }
    }
    return ok ? 0 : 1;
}
