/*
 * Checks that only one claim on the instance lock succeeds and that a later start can wake the
 * running instance. The lock test writes lock files naming a dead or unrelated process, then
 * expects one claim to succeed and the next to be refused. The beacon tests listen on a socket
 * path in a temporary folder and knock from another thread, while the test's own thread keeps
 * handling events so that it can reply.
 */
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <future>

#include "app/window/instance_beacon.h"
#include "app/window/instance_lock.h"
#include "tests/support/wait_until.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

using namespace std::chrono_literals;

// A lock file as the lock writes it, naming a process and its program.
void writeLockFile(const QString& path, qint64 pid, const QByteArray& program) {
    // For process 4711 the file holds three lines: 4711, the program and this machine's host name.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::number(pid) + '\n' + program + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
}

// The number is read while the process runs, since QProcess reports 0 once it has ended; waiting
// for the end then leaves a number whose process is gone.
qint64 numberOfAnEndedProcess() {
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

TEST(InstanceLock, ALockLeftByAProgramThatNoLongerRunsNeverBlocksAStart) {
    QTemporaryDir folder;
    const QByteArray thisProgram = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    const struct {
        const char* name;
        qint64 pid;
        QByteArray program;
    } cases[] = {
        {"its process ended (killed or crashed)", numberOfAnEndedProcess(), "nocturna"},
        {"its process number now belongs to another program", QCoreApplication::applicationPid(), "nocturna"},
        // Wine, and a Windows start after a power cut, can give the new start
        // the very number the dead holder had.
        {"its process number is now this start's own", QCoreApplication::applicationPid(), thisProgram},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two cases share a process number and so a path; writeLockFile truncates, so
        // each case starts from its own content.
        const QString path = folder.filePath(QString::number(c.pid) + QStringLiteral(".lock"));
        writeLockFile(path, c.pid, c.program);
        InstanceLock lock(path);
        EXPECT_TRUE(lock.tryClaim());
        // The first lock is still in scope here, so the refusal must come from its claim.
        InstanceLock second(path);
        EXPECT_FALSE(second.tryClaim()) << "the stale lock was taken over, not ignored";
    }
}

// Knocks from a thread of its own, as a second start does from its process,
// so that this thread's event loop can answer.
std::future<bool> knockFromElsewhere(const QString& name) {
    return std::async(std::launch::async, [name] { return InstanceBeacon::knock(name, 3000ms); });
}

bool answered(std::future<bool>& answer) {
    // Polling with a zero wait leaves this thread free between checks, and get() runs only once
    // the result is ready, so it does not block. Ten seconds outlast the knock's own 3000 ms.
    return waitUntil([&answer] { return answer.wait_for(0ms) == std::future_status::ready; },
                     std::chrono::seconds(10)) &&
           answer.get();
}

class InstanceBeaconTest : public UiTest {
protected:
    QString name() const { return runtime.filePath(QStringLiteral("nocturna.instance")); }
    // A new folder for each test, so socket paths do not collide. Inside this class the name hides
    // the runtime() that openMainPage() uses.
    QTemporaryDir runtime;
};

TEST_F(InstanceBeaconTest, ALaterStartBringsTheMinimisedWindowForward) {
    openMainPage();
    InstanceBeacon beacon(name(), logs());
    ASSERT_TRUE(beacon.listen()) << beacon.errorString().toStdString();
    beacon.setWindow(window.get());
    // Another window takes the focus first, so that the final check sees a real change of active
    // window.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &other; })) << "another window active";
    window->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); })) << "the window minimised";

    std::future<bool> answer = knockFromElsewhere(name());
    EXPECT_TRUE(answered(answer));
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }))
        << "the window was not activated";
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(InstanceBeaconTest, NobodyListeningGivesNoAnswerAndALeftoverSocketIsReplaced) {
    EXPECT_FALSE(InstanceBeacon::knock(name(), 1000ms));
    {
        // What a killed instance leaves behind.
        QFile leftover(name());
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    InstanceBeacon beacon(name(), logs());
    ASSERT_TRUE(beacon.listen()) << beacon.errorString().toStdString();
    std::future<bool> answer = knockFromElsewhere(name());
    EXPECT_TRUE(answered(answer));
}

}  // namespace
}  // namespace nocturna::testing
