// One window per data folder: the real program started several times, headless, over a temporary
// data folder and runtime folder.
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include "core/logging_setup.h"
#include "ui/paths.h"
#include "ui/window_handover.h"
#include "window_harness.h"

using namespace loomtide;

namespace {

constexpr int START_TIMEOUT_MS = 30000;
const QString HANDED_OVER = QStringLiteral("INFO Handed over to the running window");
const QString BROUGHT_TO_FRONT = QStringLiteral("Brought to the front for another start");

}  // namespace

class OneWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Makes every start of the program, and this test process, use the same data folder and an
    // owner-only runtime folder, so that they all derive one server name.
    void initTestCase() {
        loomtide::testing::isolate_user_folders(root_);
        const QString runtime = QDir(root_.path()).filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        // The runtime folder is made readable, writable and searchable by its owner only, as such
        // a folder is expected to be.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Set in this process too, so that the server name computed below and the sockets opened
        // by window_listens resolve to the same place as the children.
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        environment_ = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets each start open its window without a display.
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The folder variables are copied from this process's current values so that each child
        // finds the isolated folders.
        for (const char* name : {"LOCALAPPDATA", "HOME", "WINDIR", "XDG_RUNTIME_DIR"}) {
            environment_.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        }
        server_name_ = ui::window_server_name(data_directory());
    }

    // Each case starts without a log, so log_lines_with counts only what its own starts wrote.
    void init() { std::filesystem::remove_all(data_directory() / "logs"); }

    // Kills any start still running and waits for it, so that no window from this case still holds
    // the server name when the next case starts.
    void cleanup() {
        for (const auto& process : started_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(START_TIMEOUT_MS);
            }
        }
        started_.clear();
    }

    void a_second_start_hands_over_and_raises_the_first() {
        QProcess& first = start();
        // The second start waits until the first is listening; starts that race each other are the
        // next case.
        QTRY_VERIFY_WITH_TIMEOUT(window_listens(), START_TIMEOUT_MS);
        QProcess& second = start();
        QVERIFY2(second.waitForFinished(START_TIMEOUT_MS), "the second start did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The running window writes its line only after the second start has reached it, so the
        // count is retried until it is exactly one.
        QTRY_COMPARE_WITH_TIMEOUT(log_lines_with(BROUGHT_TO_FRONT), 1, START_TIMEOUT_MS);
        QCOMPARE(log_lines_with(HANDED_OVER), 1);
        QCOMPARE(first.state(), QProcess::Running);
        // The lock and the socket are kept out of the data folder, which a deletion may empty.
        QVERIFY(!QFileInfo(server_name_).absolutePath().startsWith(ui::to_qstring(data_directory())));
    }

    // Three starts are launched without waiting: two must end cleanly after handing over, and one
    // must remain as the window.
    void starts_at_the_same_moment_open_one_window() {
        std::vector<QProcess*> starts;
        for (int count = 0; count < 3; ++count) {
            starts.push_back(&start());
        }
        const auto ended = [&] {
            return std::count_if(starts.begin(), starts.end(),
                                 [](const QProcess* process) { return process->state() == QProcess::NotRunning; });
        };
        QTRY_COMPARE_WITH_TIMEOUT(ended(), 2, START_TIMEOUT_MS);
        for (const QProcess* process : starts) {
            if (process->state() == QProcess::NotRunning) {
                QCOMPARE(process->exitStatus(), QProcess::NormalExit);
                QCOMPARE(process->exitCode(), 0);
            }
        }
        QCOMPARE(log_lines_with(HANDED_OVER), 2);
        QVERIFY(window_listens());
        // The one window stays open.
        QTest::qWait(500);
        // After half a second the count is still two, so the remaining window did not end by
        // itself.
        QCOMPARE(ended(), 2);
    }

    // A killed window leaves its lock file and socket file behind, yet nothing accepts a
    // connection on them.
    void a_lock_and_socket_left_by_a_crash_do_not_block_a_start() {
        QProcess& crashed = start();
        QTRY_VERIFY_WITH_TIMEOUT(window_listens(), START_TIMEOUT_MS);
        crashed.kill();
        QVERIFY(crashed.waitForFinished(START_TIMEOUT_MS));
        QVERIFY(QFileInfo::exists(server_name_ + QStringLiteral(".lock")));
        QVERIFY(QFileInfo::exists(server_name_));
        QVERIFY(!window_listens());

        QProcess& next = start();
        QTRY_VERIFY_WITH_TIMEOUT(window_listens(), START_TIMEOUT_MS);
        QCOMPARE(next.state(), QProcess::Running);
        // The next start takes over the leftover files and becomes the window itself, so nothing
        // is handed over.
        QCOMPARE(log_lines_with(HANDED_OVER), 0);
        // It is the window now: a further start hands over to it.
        QProcess& further = start();
        QVERIFY(further.waitForFinished(START_TIMEOUT_MS));
        QCOMPARE(further.exitCode(), 0);
        QCOMPARE(log_lines_with(HANDED_OVER), 1);
    }

private:
    // The unique_ptr keeps each QProcess at a fixed address, so the returned reference stays valid
    // when started_ grows; cleanup kills whatever is still running.
    QProcess& start() {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment_);
        process->setProgram(QStringLiteral(LOOMTIDE_WINDOW_PATH));
        // The child's error output goes to this test's error output, so a failing start can be
        // read in the test run.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start();
        started_.push_back(std::move(process));
        return *started_.back();
    }

    /// Whether a window answers on the server name; connecting without a request asks nothing.
    bool window_listens() const {
        // Waits at most one second for the connection.
        QLocalSocket socket;
        socket.connectToServer(server_name_);
        return socket.waitForConnected(1000);
    }

    // Counts occurrences of text in the current log file only; a missing log counts as zero.
    int log_lines_with(const QString& text) const {
        QFile log(ui::to_qstring(data_directory() / "logs" / LOG_FILE_NAME));
        if (!log.open(QIODevice::ReadOnly)) {
            return 0;
        }
        return static_cast<int>(QString::fromUtf8(log.readAll()).count(text));
    }

    QTemporaryDir root_;
    QProcessEnvironment environment_;
    QString server_name_;
    // Every process this case started, kept until cleanup.
    std::vector<std::unique_ptr<QProcess>> started_;
};

QTEST_MAIN(OneWindowTest)
#include "one_window_test.moc"
