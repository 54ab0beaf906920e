#include "app/logs/failure_log.h"
#include "app/logs/log_files.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

#include <unistd.h>

namespace nocturna::testing {
namespace {

const QString rule = QString(46, QChar('-'));

// What the failure log hands on to the handler installed before it.
QStringList handedOn;

void recordHandedOn(QtMsgType, const QMessageLogContext&, const QString& message) { handedOn.append(message); }

// The handler installed, with standard error caught in a temporary file.
class FailureLog : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        console = std::tmpfile();
        ASSERT_NE(console, nullptr);
        std::fflush(stderr);
        savedStderr = dup(STDERR_FILENO);
        dup2(fileno(console), STDERR_FILENO);
        handedOn.clear();
        qInstallMessageHandler(recordHandedOn);
        installFailureLog();
    }
    void TearDown() override {
        qInstallMessageHandler(nullptr);
        std::fflush(stderr);
        dup2(savedStderr, STDERR_FILENO);
        close(savedStderr);
        std::fclose(console);
        TempHome::TearDown();
    }
    QString consoleText() const {
        std::fflush(stderr);
        std::rewind(console);
        QByteArray bytes;
        char buffer[4096];
        while (const size_t read = std::fread(buffer, 1, sizeof buffer, console)) {
            bytes.append(buffer, qsizetype(read));
        }
        return QString::fromUtf8(bytes);
    }
    QStringList logNames() const { return QDir(logFolder()).entryList(QDir::Files); }
    QString dayFile(const QString& suffix) const {
        return logFolder() + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + suffix;
    }

    std::FILE* console = nullptr;
    int savedStderr = -1;
};

TEST_F(FailureLog, AFailureSiteReachesTheConsoleAndTodaysErrorLog) {
    platform->windows = true;
    platform->drivesFail = true;
    clock->current = QDateTime(QDate(2024, 3, 5), QTime(7, 4, 9));
    logs().checkDiskSpace();
    EXPECT_EQ(consoleText(), QStringLiteral("disk space query failed: drive query failed\n"));
    EXPECT_EQ(todayLog(QStringLiteral("-error")), rule + "\n2024-03-05 07:04:09    APPLICATION_ERROR\n" + rule +
                                                      "\ndisk space query failed: drive query failed\n");
    EXPECT_EQ(todayLog(), QString());
}

TEST_F(FailureLog, OnlyOurFailuresOnTheLoopThreadWithAKnownFolderReachTheFile) {
    logs().setFolder(std::nullopt);
    qCWarning(lcFolders, "before the folder is known");
    logs().setFolder(logFolder());
    qWarning("a message of Qt's own");
    qCDebug(lcFolders, "not a failure");
    QThread* worker = QThread::create([] { qCWarning(lcSync, "from a worker"); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(consoleText(), QStringLiteral("before the folder is known\nnot a failure\nfrom a worker\n"));
    EXPECT_EQ(handedOn, QStringList{QStringLiteral("a message of Qt's own")});
    EXPECT_EQ(logNames(), QStringList());
}

// The handler is the process's, the log files the run's: a failure goes to
// the run that is current, and one after every run ended reaches only the
// console.
TEST_F(FailureLog, FailuresGoToTheLogFilesOfTheRunThatIsCurrent) {
    restart();
    logs().setFolder(makeFolder(QStringLiteral("second-run")));
    qCWarning(lcFolders, "in the second run");
    runtime_.reset();
    qCWarning(lcFolders, "after the runs");
    EXPECT_EQ(consoleText(), QStringLiteral("in the second run\nafter the runs\n"));
    EXPECT_EQ(logNames(), QStringList());
    const QString secondRunErrors = readText(path(QStringLiteral("second-run/")) +
                                             clock->now().toString(QStringLiteral("yyyy-MM-dd")) + "-error.log");
    EXPECT_TRUE(secondRunErrors.contains(QStringLiteral("in the second run"))) << secondRunErrors.toStdString();
    EXPECT_FALSE(secondRunErrors.contains(QStringLiteral("after the runs")));
}

TEST_F(FailureLog, LostEntriesStayOnStandardError) {
    // Today's general file cannot be opened, its error file can: the lost
    // entry must not be filed as an error of its own.
    ASSERT_TRUE(QDir().mkdir(dayFile(QStringLiteral(".log"))));
    logs().write(QStringLiteral("scan text"), category::logsInfo);
    EXPECT_TRUE(consoleText().startsWith(QStringLiteral("log entry lost: cannot open log file ")))
        << consoleText().toStdString();
    EXPECT_EQ(consoleText().count('\n'), 1);
    EXPECT_FALSE(QFile::exists(dayFile(QStringLiteral("-error.log"))));

    // A failure whose own entry is lost ends with one line for each.
    logs().setFolder(path(QStringLiteral("missing")));
    qCCritical(lcDatabase, "creating the database tables failed: disk I/O error");
    const QStringList lines = consoleText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << consoleText().toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("creating the database tables failed: disk I/O error"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("log entry lost: cannot open log file "))) << lines[2].toStdString();
    EXPECT_FALSE(QDir(path(QStringLiteral("missing"))).exists());
}

TEST_F(FailureLog, AnEntryCutByAFullDiskIsReportedLost) {
    if (!QFileInfo(QStringLiteral("/dev/full")).exists()) {
        GTEST_SKIP() << "no /dev/full to stand for a full disk";
    }
    // Opening and the buffered write succeed on a full disk; only the flush
    // tells.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dayFile(QStringLiteral(".log"))));
    logs().write(QStringLiteral("scan text"), category::logsInfo);
    EXPECT_TRUE(consoleText().contains(QStringLiteral("log entry lost: cannot write log file ")))
        << consoleText().toStdString();
}

}  // namespace
}  // namespace nocturna::testing
