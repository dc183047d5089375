#pragma once

#include <functional>

#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include "core/logging_setup.h"
#include "storage/workflow_store.h"
#include "window_harness.h"

// The window and its dialogs in every look a user meets, reached as a user reaches them: files
// dropped and chosen, buttons pressed by their texts. Each is handed, while on screen, to a check.
namespace loomtide::testing {

/// One look of the window or a dialog: its name in failure messages and the top-level widget
/// that shows it, laid out, active and drawn.
struct Scene {
    QString name;
    QWidget* top;
};

using SceneCheck = std::function<void(const Scene&)>;

/// The first shown, enabled button of `top` whose text, or a task card's first line, is `text`.
inline QPushButton* button_called(QWidget& top, const QString& text) {
    for (QPushButton* button : top.findChildren<QPushButton*>()) {
        const bool called = button->text() == text || button->text().startsWith(text + QLatin1Char('\n'));
        if (called && button->isVisible() && button->isEnabled()) {
            return button;
        }
    }
    return nullptr;
}

inline void press(QWidget& top, const QString& text) {
    QPushButton* button = button_called(top, text);
    QVERIFY2(button != nullptr, qPrintable(QStringLiteral("no button ") + text));
    button->click();
    QCoreApplication::processEvents();
}

/// The first shown widget of a kind in `top` that `accept` takes.
template <typename Widget>
Widget* shown(
    QWidget& top, const std::function<bool(Widget&)>& accept = [](Widget&) { return true; }) {
    for (Widget* widget : top.findChildren<Widget*>()) {
        if (widget->isVisible() && accept(*widget)) {
            return widget;
        }
    }
    return nullptr;
}

inline void show_scene(const Scene& scene, const SceneCheck& check) {
    // Beside its window, not over it: headless, the pointer reaches the window below instead.
    if (const QWidget* parent = scene.top->parentWidget()) {
        scene.top->move(parent->window()->frameGeometry().topRight() + QPoint(40, 0));
    }
    scene.top->show();
    scene.top->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(scene.top));
    QCoreApplication::processEvents();
    check(scene);
}

/// A dialog script that hands the dialog to `check` and closes it as Escape would.
inline std::function<int(QDialog&)> scene_in_dialog(const QString& name, const SceneCheck& check) {
    return [name, check](QDialog& dialog) {
        show_scene({name, &dialog}, check);
        return static_cast<int>(QDialog::Rejected);
    };
}

inline void drop_on(ui::MainWindow& window, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
    QCoreApplication::processEvents();
}

/// Shows every look to `check`: the welcome, the home page with two saved automations (the first
/// selected), the privacy dialog, the eight guided set-up dialogs, the column match of a run
/// whose file lacks a column, the workspace with a result and a selected cell, the advanced editor
/// with its file, steps, unsaved marker and empty name, the step dialog, and a message box and an
/// input dialog as the desktop's dialog service shows them. Files go into `folder`.
inline void visit_scenes(const QString& folder, const SceneCheck& check) {
    const QString orders = QDir(folder).filePath(QStringLiteral("Orders.csv"));
    write_text(orders,
               "OrderID,Region,Customer,Quantity\n1,North,Ann,3\n2,South,Bob,1\n2,South,Bob,1\n,,,\n4,North, Di ,2\n");
    const QString renamed = QDir(folder).filePath(QStringLiteral("Renamed.csv"));
    write_text(renamed, "OrderID,Area,Customer,Quantity\n1,North,Ann,3\n");
    Workflow weekly;
    weekly.name = "Weekly orders";
    weekly.actions = {Action{"remove_empty_rows", SettingValue::object()}};
    Workflow regional;
    regional.name = "North only";
    regional.actions = {Action{"filter", SettingValue::parse(R"({"logic":"AND","conditions":[)"
                                                             R"({"column":"Region","condition":"equals",)"
                                                             R"("value":"North"}]})")}};
    WorkflowStore(data_directory() / "workflows.json").save_all({weekly, regional});
    QSettings().remove(QStringLiteral("welcome_0_2_shown"));

    ScriptedWindow scripted;
    ui::MainWindow& window = *scripted.window;
    ui::ScriptedDialogService& dialogs = *scripted.dialogs;
    dialogs.dialog_scripts.push_back(scene_in_dialog(QStringLiteral("welcome"), check));
    window.resize(1120, 790);
    window.show();
    // The first-launch welcome comes from a timer that runs once the window is up.
    QTRY_VERIFY(dialogs.dialog_scripts.empty());
    shown<QListWidget>(window)->setCurrentRow(0);
    show_scene({QStringLiteral("home"), &window}, check);

    dialogs.dialog_scripts.push_back(scene_in_dialog(QStringLiteral("privacy"), check));
    press(window, QStringLiteral("Privacy"));
    for (QPushButton* card : window.findChildren<QPushButton*>(QStringLiteral("template"))) {
        dialogs.open_file_answers = {orders};
        const QString title = card->text().section(QLatin1Char('\n'), 0, 0);
        dialogs.dialog_scripts.push_back(scene_in_dialog(QStringLiteral("guided: ") + title, check));
        card->click();
        dialogs.dialog_scripts.clear();
    }
    // The run is refused, and the refusal's second button opens the column match.
    dialogs.open_file_answers = {renamed};
    dialogs.warning_action_answers = {true};
    shown<QListWidget>(window)->setCurrentRow(1);
    dialogs.dialog_scripts.push_back(scene_in_dialog(QStringLiteral("column match"), check));
    press(window, QStringLiteral("Run on a file"));
    QVERIFY2(dialogs.dialog_scripts.empty(), "the run asked no column match");

    drop_on(window, orders);
    press(window, QStringLiteral("Tidy these up"));
    show_scene({QStringLiteral("workspace"), &window}, [&](const Scene&) {
        auto* table = shown<QTableView>(window);
        table->setCurrentIndex(table->model()->index(1, 1));
    });
    show_scene({QStringLiteral("workspace"), &window}, check);

    press(window, QStringLiteral("\u2190  Home"));
    press(window, QStringLiteral("Advanced editor"));
    dialogs.open_file_answers = {orders};
    press(window, QStringLiteral("Choose file\u2026"));
    auto* choice = shown<QComboBox>(window, [](QComboBox& combo) { return combo.findText("Weekly orders") >= 0; });
    choice->setCurrentIndex(choice->findText(QStringLiteral("Weekly orders")));
    // An edit marks the automation unsaved; the emptied name shows its placeholder.
    auto* name = shown<QLineEdit>(window, [](QLineEdit& edit) { return !edit.placeholderText().isEmpty(); });
    QTest::keyClicks(name, QStringLiteral("x"));
    name->clear();
    shown<QListWidget>(window)->setCurrentRow(0);
    show_scene({QStringLiteral("editor"), &window}, check);
    dialogs.dialog_scripts.push_back(scene_in_dialog(QStringLiteral("step"), check));
    press(window, QStringLiteral("+ Add"));

    QMessageBox message(QMessageBox::Warning, QStringLiteral("Unable to open this file"),
                        QStringLiteral("This file could not be read."), QMessageBox::Ok, &window);
    show_scene({QStringLiteral("message box"), &message}, check);
    message.hide();
    QInputDialog input(&window);
    input.setWindowTitle(QStringLiteral("Save automation"));
    input.setLabelText(QStringLiteral("Name this automation:"));
    input.setTextValue(QStringLiteral("Weekly orders"));
    show_scene({QStringLiteral("input dialog"), &input}, check);
}

}  // namespace loomtide::testing
