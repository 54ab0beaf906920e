/*
 * Checks the daily log files: the exact bytes of an entry, the file each category goes to, which
 * old files are deleted, and the disk space check. The fixtures set a test clock and a fake
 * platform, so dates, drives and free space are chosen by the test. Entries go through write(),
 * and results are read back from the folder as file names and text. The clock's date names the
 * file an entry goes to and is also the day from which the age of the other files is measured.
 */
#include "app/logs/log_files.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>

namespace nocturna::testing {
namespace {

const QString rule = QString(46, QChar('-'));

class DailyLogFiles : public TempHome {
protected:
    // Sorted, so that lists can be compared whole whatever order the file system gives.
    QStringList logNames() const {
        QStringList names = QDir(logFolder()).entryList(QDir::Files);
        names.sort();
        return names;
    }
    // The content does not matter: the tests expect files to be kept or deleted by the date in
    // their name.
    void touch(const QString& name) const { writeFile(logFolder() + '/' + name, "x"); }
};

TEST_F(DailyLogFiles, WritesTheEntryFormatByteForByte) {
    // Single-digit month, day, hour, minute and second show that the header pads each to two
    // digits.
    clock->current = QDateTime(QDate(2024, 3, 5), QTime(7, 4, 9));
    logs().write(QStringLiteral("登録しました。\nsecond line"), category::logsInfo);
    // An unknown category is written under its own name to the main file, and an empty text still
    // takes a line, hence the two line breaks at the end of the expected text.
    logs().write(QString(), QStringLiteral("SOMETHING_ELSE"));
    EXPECT_EQ(readText(logFolder() + "/2024-03-05.log"),
              rule + "\n2024-03-05 07:04:09    LOGS_INFO\n" + rule + "\n登録しました。\nsecond line\n" + rule +
                  "\n2024-03-05 07:04:09    SOMETHING_ELSE\n" + rule + "\n\n");
}

TEST_F(DailyLogFiles, RoutesCategoriesToTheirFiles) {
    // The lower-case "api_error" goes to the main file while category::apiError goes to the error
    // file, so categories are matched by exact case.
    const struct {
        QString category;
        QString suffix;
    } routes[] = {
        {category::configurationError, "-error"}, {category::comExecError, "-error"}, {category::cmdExec, "-network"},
        {category::configurationInfo, ""},        {QStringLiteral("api_error"), ""},  {category::stateInfo, ""},
    };
    for (const auto& route : routes) {
        logs().write(QStringLiteral("text of ") + route.category, route.category);
    }
    for (const auto& route : routes) {
        // Each entry is looked for in all three files, so one written twice or to the wrong file
        // fails as well. The line break after the category keeps a name from matching a longer one
        // that begins with it.
        for (const QString& suffix : {QString(), QStringLiteral("-error"), QStringLiteral("-network")}) {
            EXPECT_EQ(todayLog(suffix).contains(QStringLiteral("text of ") + route.category + '\n'),
                      suffix == route.suffix)
                << route.category.toStdString() << " in file " << suffix.toStdString();
        }
    }
}

TEST_F(DailyLogFiles, ApiErrorEntryGoesToTheDayItWasMadeOnWithoutDiagnosticsOffWindows) {
    clock->current = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59));
    logs().write(QStringLiteral("API Request: x"), category::apiError);
    // Midnight passes between write() and finish(); both the file and the header must still carry
    // the time of the write. Comparing the whole file also shows that nothing was added after the
    // text.
    clock->current = QDateTime(QDate(2024, 3, 6), QTime(0, 0, 1));
    logs().finish(std::chrono::seconds(5));
    EXPECT_EQ(readText(logFolder() + "/2024-03-05-error.log"),
              rule + "\n2024-03-05 23:59:59    API_ERROR\n" + rule + "\nAPI Request: x\n");
}

TEST_F(DailyLogFiles, LostEntryWhenTheFolderIsGoneDoesNotThrow) {
    logs().setFolder(path(QStringLiteral("missing")));
    logs().write(QStringLiteral("x"), category::logsInfo);
    EXPECT_FALSE(QDir(path(QStringLiteral("missing"))).exists());
}

TEST_F(DailyLogFiles, PreparingTheFolderKeepsThirtyDaysEitherWayAndForeignFiles) {
    // Thirty days before 2024-02-01 is 2024-01-02, the oldest name kept. Forwards, from 10:00 to
    // midnight of 2024-03-03 is 30 days and 14 hours, still thirty whole days, while 2024-03-04 is
    // 31 days and 14 hours away and goes.
    clock->current = QDateTime(QDate(2024, 2, 1), QTime(10, 0));
    // The last three names are no daily log names: an unknown suffix, no date, and a month 13.
    // They stay, though the first of them carries a date old enough to be deleted.
    const QStringList kept = {"2024-01-02.log", "2024-01-02-network.log", "2024-03-02-error.log",
                              "2024-03-03.log", "2024-01-01-copy.log",    "notes.txt",
                              "2024-13-01.log"};
    const QStringList deleted = {"2024-01-01.log", "2023-12-31-network.log", "2024-03-04.log"};
    for (const QString& name : kept + deleted) {
        touch(name);
    }
    logs().prepareFolder();
    QStringList expected = kept;
    // Preparing the folder leaves a file for the current day, so it joins the expected names.
    expected << "2024-02-01.log";
    expected.sort();
    EXPECT_EQ(logNames(), expected);
}

TEST_F(DailyLogFiles, PreparingAFolderThatIsGoneFails) {
    logs().setFolder(path(QStringLiteral("missing")));
    // Unlike write(), which loses the entry quietly, preparing a missing folder throws.
    EXPECT_THROW(logs().prepareFolder(), std::runtime_error);
}

class DiskSpace : public DailyLogFiles {
protected:
    void SetUp() override {
        DailyLogFiles::SetUp();
        platform->windows = true;
        clock->current = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    }
    // The temporary folder has no backslash, so its whole path is the drive
    // part; the fake drive carries it as its device name.
    void runCheck(qint64 bytesAvailable) {
        // The first drive has 1 byte free and another device name. Were it taken instead of the
        // matching one, the test at three megabytes would delete files.
        platform->driveList = {{QStringLiteral("D:\\"), QStringLiteral("other"), 1},
                               {QStringLiteral("C:\\"), logFolder(), bytesAvailable}};
        logs().checkDiskSpace();
    }
};

TEST_F(DiskSpace, BelowThreeMegabytesDeletesEveryDatedFileBeforeToday) {
    for (const QString name : {"2024-03-04.log", "2024-03-04-error.log", "2024-02-01-network.log",
                               "2024-03-05-error.log", "2024-03-06.log", "readme.txt"}) {
        touch(name);
    }
    runCheck(qint64(2.5 * 1024 * 1024));
    // The plain file of the day was not touched above; the check made it by logging there. Files
    // of today and later stay even when space is short.
    EXPECT_EQ(logNames(), QStringList({"2024-03-05-error.log", "2024-03-05.log", "2024-03-06.log", "readme.txt"}));
    const QString log = todayLog();
    EXPECT_TRUE(
        log.contains("Local Log disk space scanning begin\navailable MB -> 2.5 MB\n"
                     "Begin delete out date log files...\n"));
    EXPECT_TRUE(log.contains("deleting... " + logFolder() + "\\2024-03-04.log\n"));
    EXPECT_EQ(log.count("deleting... "), 3);
}

TEST_F(DiskSpace, AtThreeMegabytesOnlyLogsTheSpace) {
    touch(QStringLiteral("2024-03-04.log"));
    // Exactly 3145728 bytes is not below the limit, so nothing is deleted, and endsWith shows that
    // no deletion heading follows the figure.
    runCheck(3 * 1024 * 1024);
    EXPECT_TRUE(todayLog().endsWith("TOOL_LOCAL_LOG_INFO\n" + rule +
                                    "\nLocal Log disk space scanning begin\navailable MB -> 3.0 MB\n"));
    EXPECT_TRUE(logNames().contains("2024-03-04.log"));
}

TEST_F(DiskSpace, NoMatchingDriveOrAFailedQueryWritesNothing) {
    platform->driveList = {{QStringLiteral("Z:\\"), QStringLiteral("z"), 1}};
    logs().checkDiskSpace();
    platform->drivesFail = true;
    logs().checkDiskSpace();
    // Even the opening line of the check is absent, so nothing is logged until a drive has been
    // matched.
    EXPECT_EQ(todayLog(), QString());
}

TEST(ShortestDecimal, KeepsOneDigitAfterThePoint) {
    EXPECT_EQ(shortestDecimal(2.5), "2.5");
    EXPECT_EQ(shortestDecimal(3.0), "3.0");
    EXPECT_EQ(shortestDecimal(123456.0), "123456.0");
    // This is 3145727 / 1048576, one byte short of three megabytes: it is printed in full and not
    // rounded up to 3.0, which would hide that it is below the limit.
    EXPECT_EQ(shortestDecimal(2.9999990463256836), "2.9999990463256836");
}

}  // namespace
}  // namespace nocturna::testing
