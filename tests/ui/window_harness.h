#pragma once

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "core/logging_setup.h"
#include "ui/editor/advanced_page.h"
#include "ui/editor/editor_file_bar.h"
#include "ui/editor/editor_preview.h"
#include "ui/editor/step_editor.h"
#include "ui/frame/main_window.h"
#include "ui/frame/style.h"
#include "ui/guided/guided_tasks.h"
#include "ui/home/automation_list.h"
#include "ui/home/home_page.h"
#include "ui/paths.h"
#include "ui/saved_automations.h"
#include "ui/scripted_dialog_service.h"
#include "ui/session.h"
#include "ui/widgets/elided_label.h"
#include "ui/workbench.h"
#include "ui/workspace/workspace_page.h"

namespace loomtide::testing {

/// Points the data folder, the home folder, the Windows folder and the settings store into a
/// temporary folder, so that a test never touches the user's real data or settings.
inline void isolate_user_folders(const QTemporaryDir& root) {
    QVERIFY(root.isValid());
    qputenv("LOCALAPPDATA", QDir(root.path()).filePath(QStringLiteral("appdata")).toLocal8Bit());
    qputenv("HOME", QDir(root.path()).filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("WINDIR", QDir(root.path()).filePath(QStringLiteral("windows")).toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("LoomtideTest"));
    QCoreApplication::setApplicationName(QStringLiteral("LoomtideTest"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QDir(root.path()).filePath(QStringLiteral("settings")));
}

/// isolate_user_folders, with the log written into the temporary data folder.
inline void isolate_user_folders_and_log(const QTemporaryDir& root) {
    isolate_user_folders(root);
    configure_logging_in(ui::to_path(QDir(root.path()).filePath(QStringLiteral("appdata/Loomtide"))));
}

/// The folder "files" in the temporary folder, for the files a test writes; created here.
inline QString fixture_folder(const QTemporaryDir& root) {
    const QString folder = QDir(root.path()).filePath(QStringLiteral("files"));
    QDir().mkpath(folder);
    return folder;
}

inline void write_text(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// A real window whose dialogs are answered by a script, its automations in the default file of
/// the (temporary) data folder.
struct ScriptedWindow {
    std::shared_ptr<ui::ScriptedDialogService> dialogs = std::make_shared<ui::ScriptedDialogService>();
    std::unique_ptr<ui::MainWindow> window = std::make_unique<ui::MainWindow>(std::nullopt, dialogs);
};

/// A part of the window, found among its children the way a person finds it on screen: the window
/// itself hands out no page.
/// The window as a user first sees it at its smallest: the application's style applied, shown at
/// its minimum size and laid out.
inline void show_at_minimum_size(ui::MainWindow& window) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app->styleSheet().isEmpty()) {
        ui::apply_style(*app);
    }
    window.resize(window.minimumSize());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
}

/// Rows of `view` shown whole, without scrolling.
inline int whole_rows_shown(const QTableView& view) {
    int rows = 0;
    while (rows < view.model()->rowCount() &&
           view.rowViewportPosition(rows) + view.rowHeight(rows) <= view.viewport()->height()) {
        ++rows;
    }
    return rows;
}

/// True when each column of `view` is at least as wide as its header's text and its cells need
/// (as far as `widest` allows), and can still be dragged wider.
inline bool columns_fit_their_text(QTableView& view, int widest) {
    QHeaderView& header = *view.horizontalHeader();
    for (int column = 0; column < header.count(); ++column) {
        const int needed = std::min(std::max(header.sectionSizeHint(column),
                                             static_cast<const QAbstractItemView&>(view).sizeHintForColumn(column)),
                                    widest);
        if (view.columnWidth(column) < needed || header.sectionResizeMode(column) != QHeaderView::Interactive) {
            return false;
        }
    }
    return true;
}

/// The scroll area a widget is shown in, if any.
inline QScrollArea* scroll_area_around(QWidget& widget) {
    for (QWidget* parent = widget.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent)) {
            return area;
        }
    }
    return nullptr;
}

template <typename Part>
Part& part_of(ui::MainWindow& window) {
    Part* found = window.findChild<Part*>();
    if (found == nullptr) {
        qFatal("the window has no such part");
    }
    return *found;
}

inline ui::HomePage& home_page(ui::MainWindow& window) {
    return part_of<ui::HomePage>(window);
}

inline ui::AutomationList& automation_list(ui::MainWindow& window) {
    return part_of<ui::AutomationList>(window);
}

inline ui::WorkspacePage& workspace_page(ui::MainWindow& window) {
    return part_of<ui::WorkspacePage>(window);
}

inline ui::AdvancedPage& editor_page(ui::MainWindow& window) {
    return part_of<ui::AdvancedPage>(window);
}

inline ui::GuidedTasks& guided_tasks(ui::MainWindow& window) {
    return part_of<ui::GuidedTasks>(window);
}

}  // namespace loomtide::testing
