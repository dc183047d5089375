// The install tree: this build installed into a temporary prefix holds the programs, the resource
// folder, the menu entry, the metainfo and the icon, passes the desktop's validators, and the program
// finds its resource folder there as well as in the build tree.
#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/frame/window_icon.h"
#include "ui/paths.h"
#include "ui/resource_folder.h"
#include "window_harness.h"

using namespace loomtide;

namespace {

const QString APP_ID = QStringLiteral(LOOMTIDE_APP_ID);

QList<int> icon_sizes() {
    QList<int> sizes;
    for (const QString& size : QStringLiteral(LOOMTIDE_ICON_SIZES).split(QLatin1Char(' '))) {
        sizes << size.toInt();
    }
    return sizes;
}

/// Runs a program to its end; its exit code, and its output for the failure message.
int run(const QString& program, const QStringList& arguments, QString& output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(180000)) {
        output = program + QStringLiteral(" did not finish");
        return -1;
    }
    output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString tool(const char* name, const char* package) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty()) {
        qWarning("%s is missing; scripts/setup installs it (%s)", name, package);
    }
    return path;
}

}  // namespace

class InstallTreeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        loomtide::testing::isolate_user_folders(root_);
        prefix_ = QDir(QDir(root_.path()).filePath(QStringLiteral("prefix")));
        QString output;
        const int code = run(QStringLiteral(LOOMTIDE_CMAKE_COMMAND),
                             {QStringLiteral("--install"), QStringLiteral(LOOMTIDE_BUILD_DIR),
                              QStringLiteral("--prefix"), prefix_.path()},
                             output);
        QVERIFY2(code == 0, qPrintable(output));
    }

    void install_tree_holds_programs_resources_menu_entry_and_metainfo() {
        struct Expected {
            QString path;
            bool executable;
        };
        const QList<Expected> expected = {
            {QStringLiteral("bin/loomtide"), true},
            {QStringLiteral("bin/loomtide-cli"), true},
            {QStringLiteral("share/loomtide/BETA_FEEDBACK.md"), false},
            {QStringLiteral("share/loomtide/demo/Demo_Orders.xlsx"), false},
            {QStringLiteral("share/applications/%1.desktop").arg(APP_ID), false},
            {QStringLiteral("share/metainfo/%1.metainfo.xml").arg(APP_ID), false},
            {QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(APP_ID), false},
        };
        for (const Expected& file : expected) {
            const QFileInfo info(prefix_.filePath(file.path));
            QVERIFY2(info.isFile(), qPrintable(file.path + QStringLiteral(" is not installed")));
            QVERIFY2(info.isExecutable() == file.executable, qPrintable(file.path + QStringLiteral(": wrong mode")));
        }
        // The executables' folder holds the programs only; their resources live in share/loomtide.
        QCOMPARE(QDir(prefix_.filePath(QStringLiteral("bin"))).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("loomtide"), QStringLiteral("loomtide-cli")}));
    }

    void every_icon_is_drawn_at_the_size_of_its_folder_and_the_window_shows_the_same() {
        const QIcon shown = ui::window_icon();
        QList<QSize> expected_sizes;
        for (const int size : icon_sizes()) {
            const QString path = QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(APP_ID);
            const QImage installed(prefix_.filePath(path));
            QVERIFY2(!installed.isNull(), qPrintable(path + QStringLiteral(" is missing or not a PNG")));
            QCOMPARE(installed.size(), QSize(size, size));
            // The logo mark's violet square with rounded corners: the corner is clear, the top edge violet.
            QCOMPARE(installed.pixelColor(0, 0).alpha(), 0);
            QCOMPARE(installed.pixelColor(size / 2, size / 8).name(), QStringLiteral("#6f66d9"));
            // The window and the menu show the very same pixels (compared as the window keeps them).
            const QImage window_pixels = shown.pixmap(QSize(size, size)).toImage();
            QVERIFY2(window_pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                         installed.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     qPrintable(QStringLiteral("the window's icon differs at %1 pixels").arg(size)));
            expected_sizes << QSize(size, size);
        }
        const auto sorted_sizes = [](QList<QSize> sizes) {
            std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
            return sizes;
        };
        QCOMPARE(sorted_sizes(shown.availableSizes()), expected_sizes);

        loomtide::testing::ScriptedWindow scripted;
        QCOMPARE(sorted_sizes(scripted.window->windowIcon().availableSizes()), expected_sizes);
    }

    void desktop_entry_starts_the_installed_program_with_its_icon() {
        const QString path = prefix_.filePath(QStringLiteral("share/applications/%1.desktop").arg(APP_ID));
        QSettings entry(path, QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Name")).toString(), QStringLiteral("Loomtide"));
        // The program takes no arguments: a file is opened from the window, never from the command line.
        const QString exec = entry.value(QStringLiteral("Exec")).toString();
        QCOMPARE(exec, QStringLiteral("loomtide"));
        QVERIFY(QFileInfo(prefix_.filePath(QStringLiteral("bin/") + exec)).isExecutable());
        QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), APP_ID);
        // The window's class is the application name the program sets before its window exists.
        QCOMPARE(entry.value(QStringLiteral("StartupWMClass")).toString(), QStringLiteral("Loomtide"));
    }

    void desktop_entry_and_metainfo_pass_the_desktops_validators() {
        const QString desktop_validate = tool("desktop-file-validate", "desktop-file-utils");
        const QString appstream = tool("appstreamcli", "appstream");
        QVERIFY(!desktop_validate.isEmpty() && !appstream.isEmpty());
        QString output;
        const QString entry = prefix_.filePath(QStringLiteral("share/applications/%1.desktop").arg(APP_ID));
        QVERIFY2(run(desktop_validate, {entry}, output) == 0 && output.isEmpty(), qPrintable(output));
        const QString metainfo = prefix_.filePath(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(APP_ID));
        QVERIFY2(run(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo}, output) == 0,
                 qPrintable(output));
        // The whole tree: the metainfo's menu entry and icon are found where they were installed.
        QVERIFY2(
            run(appstream, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix_.path()}, output) == 0,
            qPrintable(output));
    }

    void resource_folder_is_found_installed_and_in_the_build_tree() {
        const std::filesystem::path installed_bin = ui::to_path(prefix_.filePath(QStringLiteral("bin")));
        const std::filesystem::path installed = ui::resource_folder_for(installed_bin);
        QCOMPARE(ui::to_qstring(installed), prefix_.filePath(QStringLiteral("share/loomtide")));
        QVERIFY(std::filesystem::is_regular_file(installed / "BETA_FEEDBACK.md"));
        QVERIFY(std::filesystem::is_regular_file(installed / "demo" / "Demo_Orders.xlsx"));

        // The build tree keeps the resources beside the executable; nothing is installed next to it.
        const std::filesystem::path build = ui::to_path(QCoreApplication::applicationDirPath());
        QCOMPARE(ui::to_qstring(ui::resource_folder_for(build)), ui::to_qstring(build));
        QCOMPARE(ui::to_qstring(ui::resource_path({"BETA_FEEDBACK.md"})),
                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("BETA_FEEDBACK.md")));
    }

private:
    QTemporaryDir root_;
    QDir prefix_;
};

QTEST_MAIN(InstallTreeTest)
#include "install_tree_test.moc"
