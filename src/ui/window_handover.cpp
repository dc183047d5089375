#include "ui/window_handover.h"

#include <chrono>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include "core/logging_setup.h"
#include "ui/paths.h"

namespace loomtide::ui {

namespace {

constexpr QByteArrayView RAISE_REQUEST = "raise\n";
/// Long enough for a window that is starting to take its lock and listen.
constexpr std::chrono::milliseconds HANDOVER_WAIT{10000};
constexpr std::chrono::milliseconds RETRY_PAUSE{50};
constexpr int CONNECT_WAIT_MS = 1000;

QString runtime_folder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

QString window_server_name(const std::filesystem::path& data_folder) {
    const QByteArray folder = QDir::cleanPath(QDir::current().absoluteFilePath(to_qstring(data_folder))).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(runtime_folder()).filePath(QStringLiteral("loomtide-") + QString::fromLatin1(hash));
}

WindowHandover::WindowHandover(const std::filesystem::path& data_folder, QObject* parent)
    : QObject(parent),
      server_name_(window_server_name(data_folder)),
      lock_(std::make_unique<QLockFile>(server_name_ + QStringLiteral(".lock"))) {
    // The lock is held as long as the window is open, so only a dead holder makes it stale.
    lock_->setStaleLockTime(0);
}

WindowHandover::~WindowHandover() = default;

bool WindowHandover::hand_over_or_listen() {
    const QDeadlineTimer deadline(HANDOVER_WAIT);
    while (true) {
        if (ask_running_window()) {
            return true;
        }
        if (lock_->tryLock(0)) {
            listen();
            return false;
        }
        if (deadline.hasExpired()) {
            // A holder that never listens must not keep the user from their window.
            log_warning("No running window answered; opening one");
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(RETRY_PAUSE.count()));
    }
}

bool WindowHandover::ask_running_window() const {
    QLocalSocket socket;
    socket.connectToServer(server_name_);
    if (!socket.waitForConnected(CONNECT_WAIT_MS)) {
        return false;
    }
    // The request waits in the socket until the running window, perhaps busy, reads it.
    socket.write(RAISE_REQUEST.data(), RAISE_REQUEST.size());
    return socket.waitForBytesWritten(CONNECT_WAIT_MS) || socket.bytesToWrite() == 0;
}

void WindowHandover::listen() {
    // Only the lock's holder gets here, so a socket of that name was left by a crash.
    QLocalServer::removeServer(server_name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(server_name_)) {
        // The window opens all the same; later starts find the lock held and open their own
        // once they have waited.
        log_warning("The window could not listen for later starts");
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_request(socket); });
            read_request(socket);
        }
    });
}

void WindowHandover::read_request(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // A request is one short line; anything longer is not one.
        if (socket->bytesAvailable() > RAISE_REQUEST.size()) {
            socket->abort();
        }
        return;
    }
    if (socket->readLine(RAISE_REQUEST.size() + 1) == RAISE_REQUEST.toByteArray()) {
        emit raise_requested();
    }
    socket->disconnectFromServer();
}

}  // namespace loomtide::ui
