/*
 * Starts the real program as a child process and judges it from outside, by exit code, standard
 * error, log file and the connections it opens. start() launches it with a chosen configuration
 * and points it at the local server; windowShown() then polls that server through loginArrived().
 * A connection is used up once it is seen, so a later check asks about a new one. The programs of
 * one test share the home and runtime folders, so what one start leaves behind meets the next.
 */
#include "tests/support/temp_home.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace nocturna::testing {
namespace {

// The real program with a window, on the offscreen platform, in a private
// home and runtime folder. The cloud it logs in to takes the connection and
// never answers: a login arrives only from a main page that was created, so
// it tells that the window is up.
class WindowStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(cloud.listen(QHostAddress::LocalHost));
        writeFile(QStringLiteral("good.json"), fullConfigJson());
        // Valid up to the bare word at its end, so the password has already been read when parsing
        // fails. The first test looks for that password in the error output.
        writeFile(QStringLiteral("broken.json"), R"({"id":"office-user","pw":"s3cret-pass", broken)");
        QDir().mkpath(dir.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override {
        for (const auto& program : started) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(5000);
            }
        }
    }

    void writeFile(const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QProcess& start(const QString& config) {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", dir.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
        environment.insert("XDG_DATA_HOME", dir.filePath("home/.local/share"));
        environment.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The rest of the environment is inherited from the machine; this variable is taken out so
        // that it cannot compete with --base-url.
        environment.remove("NOCTURNA_BASE_URL");
        program->setProcessEnvironment(environment);
        program->start(QStringLiteral(NOCTURNA_BINARY),
                       {"--config", dir.filePath(config), "--base-url",
                        QStringLiteral("http://127.0.0.1:%1/").arg(cloud.serverPort())});
        // The list holds pointers, so the returned reference stays valid when a later start makes
        // the list grow.
        started.push_back(std::move(program));
        return *started.back();
    }

    // Reads the program's standard error until the window is up, the
    // program ended or the time ran out; true when the window is up.
    bool windowShown(QProcess& program, QString& errors, int timeoutMs = 30000) {
        const QDeadlineTimer deadline(timeoutMs);
        program.waitForStarted(timeoutMs);
        while (!loginArrived(100)) {
            errors += QString::fromUtf8(program.readAllStandardError());
            if (deadline.hasExpired() || program.state() == QProcess::NotRunning) {
                // One last look without waiting, for a login that connected after the wait above
                // gave up.
                return loginArrived(0);
            }
        }
        return true;
    }

    // A login connection within `waitMs`; it is held open, unanswered.
    bool loginArrived(int waitMs) {
        // The queue is asked first, since waitForNewConnection() waits for a further connection
        // and would miss one already accepted.
        if (!cloud.hasPendingConnections() && !cloud.waitForNewConnection(waitMs)) {
            return false;
        }
        logins.emplace_back(cloud.nextPendingConnection());
        return true;
    }

    // Members are destroyed from the last to the first: processes, sockets, the server that is the
    // sockets' Qt parent, then the folder. If the server went before the sockets, it would delete
    // them as its children and the pointers would delete them again.
    QTemporaryDir dir;
    QTcpServer cloud;
    std::vector<std::unique_ptr<QTcpSocket>> logins;
    std::vector<std::unique_ptr<QProcess>> started;
};

TEST_F(WindowStart, AFailedStartExitsOneAndTheNextStartGetsPastTheLock) {
    QProcess& failing = start(QStringLiteral("broken.json"));
    ASSERT_TRUE(failing.waitForFinished(10000)) << "the failed start did not end by itself";
    const QString errors = QString::fromUtf8(failing.readAllStandardError());
    // The exit code has a meaning only after a normal exit, so a crash is told apart first.
    EXPECT_EQ(failing.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(failing.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("start-up failed: the configuration file " + dir.filePath("broken.json") +
                                " is not valid JSON"))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains("s3cret-pass"));

    QProcess& next = start(QStringLiteral("good.json"));
    QString nextErrors;
    EXPECT_TRUE(windowShown(next, nextErrors)) << nextErrors.toStdString();
}

TEST_F(WindowStart, ASecondStartHandsOverAndAKilledInstanceDoesNotBlockTheNext) {
    QProcess& first = start(QStringLiteral("good.json"));
    QString firstErrors;
    ASSERT_TRUE(windowShown(first, firstErrors)) << firstErrors.toStdString();

    QProcess& second = start(QStringLiteral("good.json"));
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second start did not end";
    const QString secondErrors = QString::fromUtf8(second.readAllStandardError());
    EXPECT_EQ(second.exitCode(), 0) << secondErrors.toStdString();
    // The second program has ended, so a connection from it would be waiting already and needs no
    // wait time. The first program's login was taken out by windowShown().
    EXPECT_FALSE(loginArrived(0)) << "the second start opened a main page of its own";
    EXPECT_EQ(first.state(), QProcess::Running);

    // Killed: its lock file and its socket stay behind.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(5000));
    // Without a lock file left behind, the third start would prove nothing about stale locks.
    ASSERT_TRUE(QFile::exists(dir.filePath("runtime/nocturna.lock")));
    QProcess& third = start(QStringLiteral("good.json"));
    QString thirdErrors;
    EXPECT_TRUE(windowShown(third, thirdErrors)) << thirdErrors.toStdString();
}

// A request from the system to end the program ends the login in flight
// within the bound, and the day's log says why the program ended.
TEST_F(WindowStart, ATerminateSignalEndsTheWorkUnderWayAndSaysSo) {
    QProcess& program = start(QStringLiteral("good.json"));
    QString errors;
    ASSERT_TRUE(windowShown(program, errors)) << errors.toStdString();

    // Sends SIGTERM on Unix. The login is still unanswered at this point, so there is work to
    // stop.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
    errors += QString::fromUtf8(program.readAllStandardError());
    // A process ended by the signal itself would be reported as CrashExit; NormalExit shows that
    // the program handled the signal and left by its own way out.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    const QString logs = dir.filePath("home/.local/share/nocturna/nocturna/localLogs");
    QFile log(logs + QDir::separator() + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
              QStringLiteral(".log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    // Exactly one entry is wanted: an end noted once for the signal and again on the way out would
    // give 2.
    EXPECT_EQ(text.count(QStringLiteral("Application ended (")), 1) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Application ended (SIGTERM received): the work under way was stopped; no "
                                     "alarm-and-logs cycle was running, so nothing stays new.")))
        << text.toStdString();
}

}  // namespace
}  // namespace nocturna::testing
