#include "ui/automation_file_watch.h"

#include <system_error>
#include <utility>

#include <QFileSystemWatcher>

#include "ui/paths.h"

namespace loomtide::ui {

AutomationFileWatch::AutomationFileWatch(std::filesystem::path automation_file, QObject* parent)
    : QObject(parent), folder_(automation_file.parent_path()), watcher_(new QFileSystemWatcher(this)) {
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A folder deleted and made again drops out of the watch.
        arm();
        emit folder_changed();
    });
    arm();
}

void AutomationFileWatch::arm() {
    std::error_code missing;
    if (!watcher_->directories().isEmpty() || !std::filesystem::is_directory(folder_, missing)) {
        return;
    }
    // A folder the system refuses to watch leaves the window following the file when it comes
    // to the front.
    watcher_->addPath(to_qstring(folder_));
}

}  // namespace loomtide::ui
