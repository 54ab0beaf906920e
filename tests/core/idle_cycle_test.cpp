#include "app/documents/sleep_log_listing_memo.h"
#include "app/record/sent_keys.h"
#include "app/scan/scan_cycle.h"
#include "app/scan/state_pass.h"
#include "sim/sample_data/sample_data.h"
#include "tests/support/await_task.h"
#include "tests/support/cloud_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna::testing {
namespace {

using Json = nlohmann::ordered_json;

// What a cycle with nothing new costs: the files it opens and the state
// steps it runs, seen through the day's log and the stand-in's requests.
class IdleCycle : public CloudHome {
protected:
    void SetUp() override {
        CloudHome::SetUp();
        openDatabase();
        tree = useSampleFolders(4, 7);
    }
    void cycle() { awaitTask(runScanCycle(services())); }
    Json params() const { return Json::parse(readText(tree.paramsFile).toStdString()); }
    static QString sensorOf(const QString& file) {
        const QString folder = QFileInfo(file).dir().dirName();
        return folder.left(folder.indexOf('_'));
    }
    // The sleep logs of a sensor whose analysis kind is `kind`.
    QStringList filesOfKind(const std::string& kind) const {
        const Json known = params();
        QStringList files;
        for (const QString& file : tree.logFiles) {
            const std::string sensor = sensorOf(file).toStdString();
            if (known.contains(sensor) && known[sensor]["analysis_knd"] == kind) {
                files << file;
            }
        }
        return files;
    }
    // How often a pass analysed the file to no record.
    qsizetype timesAnalysedToNoRecord(const QString& file) const {
        return todayLog().count("\nno record from " + file + ": ");
    }
    std::size_t stateSteps() const { return requestsTo("velmoraapi/iot/sensor01/parameter").size(); }
    void setKind(const QString& sensor, const std::string& kind) const {
        Json changed = params();
        changed[sensor.toStdString()]["analysis_knd"] = kind;
        writeFile(tree.paramsFile, QByteArray::fromStdString(changed.dump()));
    }

    sim::SampleTree tree;
};

TEST_F(IdleCycle, AFileOfAKind00SensorIsAnalysedAgainOnlyWhenItOrItsSensorsKindChanges) {
    ASSERT_FALSE(filesOfKind("00").isEmpty());
    const QString file = filesOfKind("00").first();
    cycle();
    ASSERT_EQ(timesAnalysedToNoRecord(file), 1);
    EXPECT_TRUE(todayLog().contains("; it is analysed again when it or its sensor's analysis kind changes"));

    // Nothing changed: nothing is new, no state step runs, no file is opened;
    // the record keeps what was learnt, so a new run knows it too.
    const std::size_t stepsBefore = stateSteps();
    cycle();
    context().setDatabase(nullptr);
    openDatabase();
    cycle();
    EXPECT_EQ(timesAnalysedToNoRecord(file), 1);
    EXPECT_EQ(stateSteps(), stepsBefore);
    EXPECT_EQ(todayLog().count("LogFolder check new log begin\nNew LogsInfo not found."), 2);

    // The file changes: it was written long ago, so the run no longer looks
    // at it every cycle (no analysis could make a record of it while its
    // sensor's kind stays), but at the hourly full walk of the log folder,
    // where it is analysed again.
    QFile appended(file);
    ASSERT_TRUE(appended.open(QIODevice::Append));
    appended.write("2024/4/3 12:00,2,0\r\n");
    appended.close();
    dateChanged(file, 120);
    cycle();
    EXPECT_EQ(timesAnalysedToNoRecord(file), 1);
    clock->advanceSeconds(SleepLogListingMemo::fullWalkSeconds);
    cycle();
    EXPECT_EQ(timesAnalysedToNoRecord(file), 2);
}

TEST_F(IdleCycle, AFileOfAKind00SensorIsAnalysedAtOnceWhenItsSensorsKindChanges) {
    ASSERT_FALSE(filesOfKind("00").isEmpty());
    const QString file = filesOfKind("00").first();
    cycle();
    cycle();
    ASSERT_EQ(timesAnalysedToNoRecord(file), 1);

    // Its sensor's kind changes, as the state timer's pass learns: the file,
    // though written long ago, is analysed again at the next cycle, and now
    // makes its night.
    setKind(sensorOf(file), "01");
    awaitTask(runStatePass(services()));
    cycle();
    EXPECT_EQ(timesAnalysedToNoRecord(file), 1);
    EXPECT_TRUE(todayLog().contains("\nto process " + file));
}

// A sent file changes only while its writer may still go on with it; looking
// at every file ever sent would cost a look at each of them every cycle.
TEST_F(IdleCycle, ASentFileIsLookedAtForChangesOnlyWhileItsNightIsRecent) {
    cycle();
    const QStringList sent = filesOfKind("01") + filesOfKind("02");
    ASSERT_GE(sent.size(), 2);
    const QString old = sent[0];
    const QString recent = sent[1];
    const auto keyOf = [this](const QString& file) { return QDir(tree.logFolder).relativeFilePath(file); };
    SQLite::Statement age(context().database(),
                          "UPDATE SleepLogJournal SET modifiedMs = CASE fileName WHEN ? THEN ? ELSE modifiedMs END");
    age.bind(1, keyOf(recent).toStdString());
    age.bind(2, static_cast<int64_t>(QDateTime::currentDateTime().addDays(-2).toMSecsSinceEpoch()));
    age.exec();
    for (const QString& file : {old, recent}) {
        QFile appended(file);
        ASSERT_TRUE(appended.open(QIODevice::Append));
        appended.write("2024/4/3 12:00,2,0\r\n");
    }

    cycle();
    cycle();
    EXPECT_EQ(todayLog().count("changed after it was sent, not sent again: " + recent + "\n"), 1);
    EXPECT_FALSE(todayLog().contains("changed after it was sent, not sent again: " + old + "\n"));
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/analysis").size(), 1u);
}

// A record made before the journal was kept has no table for it: the
// start-up makes it, and the cycle works as on a fresh record.
TEST_F(IdleCycle, ARecordWithoutTheJournalGetsItAtStart) {
    context().database().exec("DROP TABLE SleepLogJournal");
    context().setDatabase(nullptr);
    openDatabase();
    cycle();
    cycle();
    EXPECT_EQ(timesAnalysedToNoRecord(filesOfKind("00").first()), 1);
}

// A record written before the journal kept each file's look in a table per
// state. Opened by this version, nothing it holds as sent goes again, files
// that gave no record stay passed over, and a sent file's change is still told.
TEST_F(IdleCycle, ARecordOfTheEarlierLayoutIsCarriedOverWithoutSendingAnythingAgain) {
    cycle();
    const std::size_t uploads = requestsTo("velmoraapi/iot/sensor01/analysis").size();
    ASSERT_EQ(uploads, 1u);
    // A sent file whose night is recent enough to be looked at for changes.
    const QString sent = (filesOfKind("01") + filesOfKind("02")).first();
    SQLite::Database& earlier = context().database();
    {
        SQLite::Statement recent(earlier, "UPDATE SleepLogJournal SET modifiedMs = ? WHERE fileName = ?");
        recent.bind(1, static_cast<int64_t>(QDateTime::currentDateTime().addDays(-2).toMSecsSinceEpoch()));
        recent.bind(2, QDir(tree.logFolder).relativeFilePath(sent).toStdString());
        ASSERT_EQ(recent.exec(), 1);
    }
    earlier.exec(
        "CREATE TABLE SentSleepLogStamp (fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, modifiedMs INTEGER NOT "
        "NULL)");
    earlier.exec(
        "CREATE TABLE AheadOfClockSleepLogLook (fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, modifiedMs "
        "INTEGER NOT NULL)");
    earlier.exec(
        "CREATE TABLE NoRecordSleepLog (fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, modifiedMs INTEGER NOT "
        "NULL, sensorId TEXT NOT NULL, analysisKind TEXT NOT NULL)");
    earlier.exec(
        "INSERT INTO SentSleepLogStamp SELECT fileName, size, modifiedMs FROM SleepLogJournal WHERE state = 'sent'");
    earlier.exec(
        "INSERT INTO NoRecordSleepLog SELECT fileName, size, modifiedMs, sensorId, analysisKind FROM "
        "SleepLogJournal WHERE state = 'noRecord'");
    earlier.exec("DROP TABLE SleepLogJournal");
    ASSERT_GT(earlier.execAndGet("SELECT COUNT(*) FROM SentSleepLogStamp").getInt(), 0);
    ASSERT_GT(earlier.execAndGet("SELECT COUNT(*) FROM NoRecordSleepLog").getInt(), 0);
    context().setDatabase(nullptr);
    services().memory = ScanMemory{};
    openDatabase();

    QFile appended(sent);
    ASSERT_TRUE(appended.open(QIODevice::Append));
    appended.write("2024/4/3 12:00,2,0\r\n");
    appended.close();
    cycle();
    cycle();
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/analysis").size(), uploads);
    EXPECT_EQ(timesAnalysedToNoRecord(filesOfKind("00").first()), 1);
    EXPECT_EQ(todayLog().count("changed after it was sent, not sent again: " + sent + "\n"), 1);
}

}  // namespace
}  // namespace nocturna::testing
