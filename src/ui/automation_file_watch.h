#pragma once

#include <filesystem>

#include <QObject>

class QFileSystemWatcher;

namespace loomtide::ui {

/// Tells when the automation file's folder changes. Every save replaces the file by renaming a
/// new one over it, which a watch on the file itself would lose track of, so the folder is
/// watched; whether the file really changed is for the reader to check.
class AutomationFileWatch : public QObject {
    Q_OBJECT

public:
    AutomationFileWatch(std::filesystem::path automation_file, QObject* parent = nullptr);

    /// Watches the folder once it exists: the first save may make it.
    void arm();

signals:
    void folder_changed();

private:
    std::filesystem::path folder_;
    QFileSystemWatcher* watcher_ = nullptr;
};

}  // namespace loomtide::ui
