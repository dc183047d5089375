#pragma once

#include <filesystem>
#include <memory>

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One window per data folder: a second start hands over to the running window instead of opening
// another one that would show, and save, the same automations.
namespace loomtide::ui {

/// The server name of the window of `data_folder`: a path in the per-user runtime folder (the
/// temporary folder without one), named by a hash of the data folder's path so that it stays
/// short and never lives in the data folder, whose deletion must not meet it.
QString window_server_name(const std::filesystem::path& data_folder);

class WindowHandover : public QObject {
    Q_OBJECT

public:
    /// For the window of `data_folder`; touches nothing yet.
    explicit WindowHandover(const std::filesystem::path& data_folder, QObject* parent = nullptr);
    ~WindowHandover() override;

    /// Settles which start opens the window. True when a running window was asked to come to the
    /// front, and this start is to end. False when this start opens it: it then holds the lock
    /// and listens for later starts. Starts at the same moment settle through the lock; a lock or
    /// socket left by a crash is recovered, and a start never waits longer than a few seconds.
    bool hand_over_or_listen();

signals:
    /// A later start asked the running window to come to the front.
    void raise_requested();

private:
    bool ask_running_window() const;
    void listen();
    void read_request(QLocalSocket* socket);

    QString server_name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace loomtide::ui
