#pragma once

#include <cstdio>
#include <optional>

#include <QApplication>
#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "ui/frame/style.h"

// Shared by the screenshot drivers: a scratch data folder and settings file, and saving a picture.
namespace loomtide::bench {

/// Points the data folder and the settings file into `scratch`, never the user's; call before the
/// application object exists. False (and a message) when there is no scratch folder.
inline bool use_scratch_folders(const QTemporaryDir& scratch) {
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return false;
    }
    qputenv("LOCALAPPDATA", scratch.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", scratch.path().toLocal8Bit());
    return true;
}

/// The application's names, so that its settings never mix with the program's.
inline void name_screenshot_application() {
    QCoreApplication::setApplicationName(QStringLiteral("LoomtideScreenshots"));
    QCoreApplication::setOrganizationName(QStringLiteral("LoomtideScreenshots"));
}

/// The folder the pictures go to, the one argument; nothing (and the usage line) without it.
inline std::optional<QString> out_folder_argument(const char* program) {
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER\n", program);
        return std::nullopt;
    }
    return args.at(1);
}

/// Saves a picture and says where, with its size; false (and a message) when it cannot be saved.
inline bool save_picture(const QPixmap& picture, const QString& path) {
    if (picture.save(path)) {
        std::printf("saved %s (%dx%d)\n", qPrintable(path), picture.width(), picture.height());
        return true;
    }
    std::fprintf(stderr, "could not save %s\n", qPrintable(path));
    return false;
}

/// What every screenshot driver starts with, in this order: the scratch folders, the application
/// under its own names with the program's style, and the out folder of the command line.
class ScreenshotRun {
public:
    ScreenshotRun(int& argc, char** argv, const char* program)
        : scratch_ready_(use_scratch_folders(scratch_)), app_(argc, argv) {
        name_screenshot_application();
        if (scratch_ready_) {
            out_ = out_folder_argument(program);
        }
        loomtide::ui::apply_style(app_);
    }

    /// 0 when the driver can go on, else its exit status: 1 without a scratch folder, 2 without
    /// an out folder.
    int failure() const noexcept { return !scratch_ready_ ? 1 : !out_ ? 2 : 0; }
    const QString& out_folder() const { return *out_; }
    const QTemporaryDir& scratch() const noexcept { return scratch_; }

private:
    QTemporaryDir scratch_;
    bool scratch_ready_;
    QApplication app_;
    std::optional<QString> out_;
};

}  // namespace loomtide::bench
