#include "app/scan/scan_cycle.h"
#include "app/cloud/cloud_api.h"
#include "app/context/app_context.h"
#include "app/logs/failure_log.h"
#include "app/notices/user_texts.h"
#include "app/record/record_file.h"
#include "app/record/sent_keys.h"
#include "app/sleep_log/sleep_log_analysis.h"
#include "app/text/shift_jis.h"
#include "sim/sample_data/sample_data.h"
#include "tests/support/cloud_home.h"
#include "tests/support/record_readers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <optional>

namespace nocturna::testing {
namespace {

using Json = nlohmann::ordered_json;

// A sleep log whose period end is no date: its analysis fails.
const QByteArray brokenPeriodLog =
    "\xe6\xb8\xac\xe5\xae\x9a\xe6\x9c\x9f\xe9\x96\x93:2024/04/01 12:00 - nonsense\r\nSerialNumber:ZZ\r\n"
    "\xe6\x97\xa5\xe6\x99\x82,\xe7\x9d\xa1\xe7\x9c\xa0\xe6\x99\x82\xe9\x96\x93[\xe5\x88\x86]\r\n";

// Expected numbers are computed from the sample parameters file and the sample file list instead
// of being written down, so they follow the sample data when it changes.
class ScanCycle : public CloudHome {
protected:
    void SetUp() override {
        CloudHome::SetUp();
        openDatabase();
        tree = useSampleFolders(4, 7);
    }
    // Sensor id of every analysis the stand-in received.
    QStringList analysedSensors() const {
        QStringList sensors;
        for (const auto& request : requestsTo("velmoraapi/iot/sensor01/analysis")) {
            for (const auto& form : request["body"]["statics_param"]) {
                sensors << QString::fromStdString(form["sensor_id"].get<std::string>());
            }
        }
        return sensors;
    }
    // Files the analysis is made for: every sensor whose kind is not "00".
    int analysableFiles() const { return filesOfKind("01") + filesOfKind("02"); }
    // Counts the sensors of this kind in the parameters file, adding a bool as 0 or 1. The result
    // equals the number of files only while the sample folders hold one sleep log for each sensor.
    int filesOfKind(const std::string& kind) const {
        const Json params = Json::parse(readText(tree.paramsFile).toStdString());
        int files = 0;
        for (const auto& [sensor, statics] : params.items()) {
            files += statics["analysis_knd"] == kind;
        }
        return files;
    }
    ScanCycleReport cycle() { return awaitTask(runScanCycle(services())); }
    // A sleep log of a sensor whose analysis kind is `kind`.
    QString fileOfKind(const std::string& kind) const {
        // Returns the first match, or an empty string when the sample data has no sensor of this
        // kind, which is why callers assert that the result is not empty before they write to it.
        const Json params = Json::parse(readText(tree.paramsFile).toStdString());
        for (const QString& file : tree.logFiles) {
            const QString folder = QFileInfo(file).dir().dirName();
            // The sensor id is the folder name up to the first underscore: "ZZ_NemuriScan" gives
            // "ZZ".
            const std::string sensor = folder.left(folder.indexOf('_')).toStdString();
            if (params.contains(sensor) && params[sensor]["analysis_knd"] == kind) {
                return file;
            }
        }
        return {};
    }
    // The key a file has in the record is its path below the sleep-log folder, such as
    // "ZZ_NemuriScan/broken.csv", so equal file names of two sensors stay apart.
    QString keyOf(const QString& file) const { return QDir(tree.logFolder).relativeFilePath(file); }
    // The sleep total of the last analysis of `sensor` the stand-in received.
    std::string lastSleepTotalOf(const QString& sensor) const {
        // Later forms overwrite earlier ones, so the last upload wins; the result is empty if no
        // analysis of this sensor arrived.
        std::string total;
        for (const auto& request : requestsTo("velmoraapi/iot/sensor01/analysis")) {
            for (const auto& form : request["body"]["statics_param"]) {
                if (form["sensor_id"] == sensor.toStdString()) {
                    total = form["analysis_sleeptotaltime"].get<std::string>();
                }
            }
        }
        return total;
    }

    // What the record holds, read through a connection of its own.
    int recordedKeys(const char* table) const {
        // Being a second, read-only connection, it sees committed rows only. A key still inside an
        // open transaction of the program's connection does not count.
        SQLite::Database record(path("test.db").toStdString(), SQLite::OPEN_READONLY);
        return record.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt();
    }
    // A log entry of this category whose text begins so.
    bool logged(const QString& category, const QString& textStart) const {
        // Matches the layout of an entry: the category, a line of 46 hyphens, then the text. A
        // text that appears under another category does not match.
        return allLogs().contains(category + '\n' + QString(46, '-') + '\n' + textStart);
    }
    QString keptKeysFile() const { return path("test.db-pending"); }
    // A new run over the same home, as the next --once makes: a connection
    // of its own, nothing remembered but what lies in the files.
    void startAfresh() const {
        // The old connection is let go before the record is opened again, so the new one cannot
        // lean on anything the old one held.
        context().setDatabase(nullptr);
        openDatabase();
    }

    sim::SampleTree tree;
};

TEST_F(ScanCycle, DeliversEveryAnalysisOnceAcrossCyclesInOneUploadPerPass) {
    const ScanCycleReport first = cycle();
    EXPECT_TRUE(first.completed);
    EXPECT_GT(first.alarms.sent, 0);
    EXPECT_EQ(first.sleepLogs.sent, analysableFiles());
    // However many nights there are, they travel as entries of one request.
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/analysis").size(), 1u);
    EXPECT_EQ(toast->textList(), QStringList({"登録しました。"}));
    EXPECT_EQ(toast->overlaysOpen, 0);

    const ScanCycleReport second = cycle();
    EXPECT_EQ(second.alarms.sent + second.sleepLogs.sent, 0);
    // The sensors are gathered over both cycles. The same count before and after removing
    // duplicates shows that none was analysed and sent twice.
    QStringList sensors = analysedSensors();
    EXPECT_EQ(sensors.size(), analysableFiles());
    sensors.removeDuplicates();
    EXPECT_EQ(sensors.size(), analysableFiles());

    const QString log = todayLog();
    EXPECT_TRUE(log.contains("LogFolder check new log begin\nNew LogsInfo found. "));
    EXPECT_TRUE(log.contains("Get StateInfo and Upload LogsInfo"));
    EXPECT_EQ(log.count("\nto process " + tree.logFolder + '/'), analysableFiles());
}

TEST_F(ScanCycle, TheAnalysesTakeTheClockAndTheConfiguredThreshold) {
    ASSERT_GT(filesOfKind("01"), 0);
    ASSERT_GT(filesOfKind("02"), 0);
    // The date of an analysis comes from the pinned clock, so moving it here fixes the text
    // expected below: 10:11:12 on 5 March 2024 is sent as "2024/03/05 10:11:12".
    clock->current = QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12));
    Configuration config = context().configuration();
    // Works on a copy of the configuration: the missing threshold takes effect once the copy is
    // set back into the context.
    config.toSleepThreshold.reset();
    context().setConfiguration(config);

    // Without a threshold only the extended analysis fails, file by file.
    const ScanCycleReport report = cycle();
    EXPECT_EQ(report.sleepLogs.sent, filesOfKind("01"));
    EXPECT_EQ(report.sleepLogs.skipped, filesOfKind("02"));
    // The reason is logged once for each extended file, so a single missing value does not end the
    // whole pass.
    EXPECT_EQ(todayLog().count("the configuration has no value for \"toSleepThreshold\""), filesOfKind("02"));
    const Json uploads = requestsTo("velmoraapi/iot/sensor01/analysis");
    ASSERT_EQ(uploads.size(), 1u);
    for (const auto& form : uploads[0]["body"]["statics_param"]) {
        EXPECT_EQ(form["analysis_date"], "2024/03/05 10:11:12");
    }
}

TEST_F(ScanCycle, AnUploadWithoutAReplyKeepsTheFilesNewUntilOneGetsThrough) {
    standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"status", 500}, {"body", "down"}});
    EXPECT_EQ(cycle().sleepLogs.failed, analysableFiles());
    // Both drops are used up by the one cycle that follows, which still reports each file as
    // failed once.
    standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"drop", true}});
    standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"drop", true}});
    EXPECT_EQ(cycle().sleepLogs.failed, analysableFiles());
    EXPECT_EQ(cycle().sleepLogs.sent, analysableFiles());
    // The order of the four cycles matters: two fail and leave the files new, the third delivers
    // them, and this one finds nothing left to send.
    EXPECT_EQ(cycle().sleepLogs.sent, 0);
    // The stand-in saw the refused, the two dropped and the delivered upload.
    EXPECT_EQ(analysedSensors().size(), 4 * analysableFiles());
    EXPECT_TRUE(todayLog().contains("LogsInfo upload got no reply; "));
}

TEST_F(ScanCycle, ABrokenFileIsSkippedWithItsReasonAndTheOthersGo) {
    const QString broken = tree.logFolder + "/ZZ_NemuriScan/broken.csv";
    writeFile(broken, brokenPeriodLog);
    // A file with a fresh time would be waiting, not skipped, so its time is set back before the
    // cycle reads it.
    dateChanged(broken);
    // Neither of these two files shows up in the counts: one has an upper-case extension, the
    // other lies directly in the sleep-log folder and not in a sensor's folder.
    writeFile(tree.logFolder + "/ZZ_NemuriScan/upper.CSV", "ignored");
    writeFile(tree.logFolder + "/loose.csv", "ignored");
    const ScanCycleReport report = cycle();
    EXPECT_EQ(report.sleepLogs.sent, analysableFiles());
    EXPECT_EQ(report.sleepLogs.skipped, 1);
    EXPECT_TRUE(todayLog().contains("\nskipped " + broken + ": "));
    // A skipped file leaves no key among the sent ones, so the record does not claim that it was
    // delivered.
    EXPECT_EQ(sentFileNames(context().database(), {QStringLiteral("ZZ_NemuriScan/broken.csv")}).size(), 0);
}

TEST_F(ScanCycle, AFileStillBeingWrittenWaitsAndItsWholeNightGoesOnceItIsFinished) {
    const QString file = fileOfKind("02");
    ASSERT_FALSE(file.isEmpty());
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray whole = original.readAll();
    original.close();
    // Keeps the first 60 percent of the bytes, for example 600 of 1000, so the per-minute rows
    // stop before the period is over.
    writeFile(file, whole.left(whole.size() * 6 / 10));
    // The age of 120 seconds rules out a recent write as the reason for waiting. What holds the
    // file back now is where its rows end.
    dateChanged(file, 120);

    const ScanCycleReport cut = cycle();
    EXPECT_EQ(cut.sleepLogs.waiting, 1);
    EXPECT_EQ(cut.sleepLogs.sent, analysableFiles() - 1);
    EXPECT_TRUE(todayLog().contains("\nwaiting " + file + ": its per-minute rows end at ")) << todayLog().toStdString();
    EXPECT_EQ(sentFileNames(context().database(), {keyOf(file)}).size(), 0);

    // Writing the file again gives it a new time, so the complete file waits for one more cycle
    // until its time is set back below.
    writeFile(file, whole);
    EXPECT_EQ(cycle().sleepLogs.waiting, 1) << "finished just now";
    dateChanged(file, 120);
    EXPECT_EQ(cycle().sleepLogs.sent, 1);
    EXPECT_EQ(sentFileNames(context().database(), {keyOf(file)}).size(), 1);

    // The night sent is the one of the whole file.
    const QString twin = path(QStringLiteral("whole.csv"));
    writeFile(twin, whole);
    // Analyses an identical copy directly, with the parameters, threshold and clock the cycle
    // used, to learn the total the whole night must give. A total taken from the cut file would
    // differ from what a complete upload carries.
    const std::optional<NightAnalysis> expected =
        analyseSleepLogFile(twin, services().memory.sensorParameters, context().configuration().toSleepThreshold,
                            clock->now(), decodeShiftJisReplacingInvalid)
            .record;
    // The record and two of its fields are optional, and they are dereferenced on the next line,
    // so the test has to stop here if one is absent.
    ASSERT_TRUE(expected && expected->sensorId && expected->analysisSleeptotaltime);
    EXPECT_EQ(lastSleepTotalOf(*expected->sensorId), expected->analysisSleeptotaltime->toStdString());
}

TEST_F(ScanCycle, AfterAFailedStateStepTheFilesOfSensorsWithoutParametersWait) {
    // Fails the request that brings the sensor parameters, without which the analysis kind of a
    // sensor is unknown.
    standin->queueFault("velmoraapi/iot/sensor01/parameter", {{"status", 500}, {"body", "{}"}});
    const ScanCycleReport failed = cycle();
    EXPECT_FALSE(failed.completed);
    EXPECT_EQ(failed.sleepLogs.sent, 0);
    // Compared with the full file list and not with analysableFiles(), because with no parameters
    // known the files of kind "00" cannot be told apart and wait as well.
    EXPECT_EQ(failed.sleepLogs.waiting, int(tree.logFiles.size()));
    EXPECT_TRUE(requestsTo("velmoraapi/iot/sensor01/analysis").empty());
    EXPECT_TRUE(todayLog().contains(" are not known yet: the state step failed"));

    const ScanCycleReport next = cycle();
    EXPECT_EQ(next.sleepLogs.sent, analysableFiles());
    const Json uploads = requestsTo("velmoraapi/iot/sensor01/analysis");
    ASSERT_EQ(uploads.size(), 1u);
    int extended = 0;
    for (const auto& form : uploads[0]["body"]["statics_param"]) {
        // Forms of kind "02" in the next upload show that the parameters were fetched afresh and
        // applied, and that waiting did not turn extended analyses into plain ones.
        extended += form["analysis_knd"] == "02";
    }
    EXPECT_EQ(extended, filesOfKind("02"));
}

TEST_F(ScanCycle, ASentFileThatChangesIsToldOnceAndNotSentAgain) {
    const QString file = fileOfKind("01");
    ASSERT_FALSE(file.isEmpty());
    // A recent night: only such a file may still be written to.
    dateChanged(file);
    cycle();
    QFile appended(file);
    // Appending changes both size and time of a file whose key is already in the record. The two
    // cycles that follow must leave the upload count at one and the log at one line about it.
    ASSERT_TRUE(appended.open(QIODevice::Append));
    appended.write("2024/4/3 12:00,2,0\r\n");
    appended.close();

    EXPECT_EQ(cycle().sleepLogs.sent, 0);
    cycle();
    EXPECT_EQ(todayLog().count("changed after it was sent, not sent again: " + file + "\n"), 1);
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/analysis").size(), 1u);
}

// Written while the clock ran three days ahead: the file's time cannot tell
// when it was last written, so it goes once two passes see it alike, and it
// is told of once.
TEST_F(ScanCycle, AFileDatedAheadOfTheClockGoesOnceTwoPassesSeeItAlike) {
    // dateChanged takes an age in seconds, so a negative one lies in the future: -3 * 24 * 3600 is
    // -259200.
    const qint64 threeDaysAhead = -3 * 24 * 3600;
    const QString file = fileOfKind("01");
    ASSERT_FALSE(file.isEmpty());
    dateChanged(file, threeDaysAhead);

    const ScanCycleReport first = cycle();
    EXPECT_EQ(first.sleepLogs.waiting, 1);
    EXPECT_EQ(first.sleepLogs.sent, analysableFiles() - 1);
    EXPECT_TRUE(todayLog().contains("\nwaiting " + file + ": it must look the same at the next pass"));

    // Sixty seconds further ahead than before, so the second pass sees another time than the first
    // and has to start comparing anew.
    dateChanged(file, threeDaysAhead - 60);
    const ScanCycleReport changed = cycle();
    EXPECT_EQ(changed.sleepLogs.waiting, 1);
    EXPECT_EQ(changed.sleepLogs.sent, 0);
    EXPECT_TRUE(todayLog().contains("\nwaiting " + file + ": it changed since the previous pass"));
    EXPECT_EQ(sentFileNames(context().database(), {keyOf(file)}).size(), 0);

    // The file was not touched since the second pass, so two passes in a row agree and it is sent,
    // although its time is still ahead of the clock.
    const ScanCycleReport alike = cycle();
    EXPECT_EQ(alike.sleepLogs.waiting, 0);
    EXPECT_EQ(alike.sleepLogs.sent, 1);
    EXPECT_EQ(sentFileNames(context().database(), {keyOf(file)}).size(), 1);

    const QString log = todayLog();
    EXPECT_EQ(log.count("\ndated ahead of the clock " + file + ": changed at "), 1) << log.toStdString();
    // Its time changed between the passes, yet the notice about the clock appears once in the
    // whole log. The shorter text is counted too, so that no other wording can repeat it.
    EXPECT_EQ(log.count("ahead of the clock"), 1);
    EXPECT_FALSE(log.contains("too recently"));
}

TEST_F(ScanCycle, OneWorkerAndSeveralSendTheSameBodiesAndWriteTheSameLines) {
    // Every kind of file line: sent, skipped, waiting.
    writeFile(tree.logFolder + "/ZZ_NemuriScan/broken.csv", brokenPeriodLog);
    dateChanged(tree.logFolder + "/ZZ_NemuriScan/broken.csv");
    // This file keeps its fresh time on purpose: it is the one that provides the "waiting" line.
    writeFile(tree.logFolder + "/ZZ_NemuriScan/fresh.csv", "just written");
    struct Pass {
        std::string console;
        QString log;
        Json uploads;
    };
    // Runs one cycle with the given number of workers and returns what it printed, logged and
    // uploaded, so that two runs can be compared whole.
    const auto passWith = [&](int workers) {
        services().workers.setCount(workers);
        SQLite::Database& record = context().database();
        // Emptying the three tables makes every file and alarm new again. Without it the second
        // run would find its work already done and have nothing to compare.
        record.exec("DELETE FROM SaveFileName");
        record.exec("DELETE FROM SaveAlarmDate");
        record.exec("DELETE FROM SleepLogJournal");
        // The log of the day is removed as well, so that todayLog() holds the lines of this run
        // alone.
        QFile::remove(logFolder() + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + ".log");
        const std::size_t uploadsBefore = requestsTo("velmoraapi/iot/sensor01/analysis").size();
        ::testing::internal::CaptureStdout();
        cycle();
        Pass pass{::testing::internal::GetCapturedStdout(), todayLog(), Json::array()};
        // Each login gives new tokens.
        Json uploads = requestsTo("velmoraapi/iot/sensor01/analysis");
        for (std::size_t at = uploadsBefore; at < uploads.size(); ++at) {
            // What remains of the bodies has to be identical, including the order of the analyses,
            // which several workers must not disturb.
            uploads[at]["body"].erase("accesstoken");
            pass.uploads.push_back(uploads[at]["body"]);
        }
        return pass;
    };
    const Pass one = passWith(1);
    const Pass several = passWith(4);
    EXPECT_EQ(one.console, several.console);
    EXPECT_EQ(one.log, several.log);
    // dump() of an ordered_json keeps the order of the keys, so this compares the order of fields
    // as well as their values.
    EXPECT_EQ(one.uploads.dump(), several.uploads.dump());
    EXPECT_TRUE(one.log.contains("\nskipped ") && one.log.contains("\nwaiting ")) << one.log.toStdString();
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/analysis").size(), 2u);
}

TEST_F(ScanCycle, NothingNewEndsAfterTheAlarmsWithoutAToast) {
    // A folder holding just a subfolder that is no sensor's counts as having nothing new.
    context().prefs().setString(logFolderKey, makeFolder("empty"));
    makeFolder("empty/NotASensor");
    const ScanCycleReport report = cycle();
    EXPECT_TRUE(report.completed);
    EXPECT_TRUE(todayLog().contains("LogFolder check new log begin\nNew LogsInfo not found."));
    EXPECT_TRUE(toast->texts.empty());
    EXPECT_EQ(toast->overlaysOpen, 0);
    // With no new sleep log the cycle ends before its state step, so the sensor parameters are not
    // asked for.
    EXPECT_TRUE(requestsTo("velmoraapi/iot/sensor01/parameter").empty());
}

TEST_F(ScanCycle, TheRegisteredToastComesOnlyAfterACycleThatDeliveredTheNightsItFound) {
    // The cases share one home and their order matters. The failed upload and the missing folder
    // leave the nights unsent, so that "delivered" still finds them; after it they are in the
    // record.
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool toast;
    } cases[] = {
        {"upload failed",
         [this] {
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"status", 500}, {"body", "down"}});
         },
         false},
        {"sleep-log folder missing", [this] { context().prefs().setString(logFolderKey, path("gone")); }, false},
        {"delivered", [this] { context().prefs().setString(logFolderKey, tree.logFolder); }, true},
        // Only a folder without sleep logs has nothing new: the first pass
        // over the sample folders also meets the files of kind "00" sensors.
        {"nothing new", [this] { context().prefs().setString(logFolderKey, makeFolder("empty")); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toast->texts.clear();
        c.arrange();
        cycle();
        EXPECT_EQ(toast->textList().contains(QStringLiteral("登録しました。")), c.toast)
            << toast->textList().join('|').toStdString();
        EXPECT_EQ(toast->overlaysOpen, 0);
    }
}

TEST_F(ScanCycle, TheLogSaysWhatAnIntegratorNeedsToFollowACycle) {
    installFailureLog();
    const QString alarmFile = path("data/alarm/NemuriScanAlarmInfo.xml");
    // Three alarms of two kinds that are not sent, two of one and one of the other, which is what
    // the count in the expected line adds up to.
    const QByteArray unsentKinds =
        "<?xml version=\"1.0\"?><NemuriScanAlarmInfo>"
        "<A><Date>2024-03-05 "
        "7:04:09</Date><SerialNumber>S1</SerialNumber><Message>\xe4\xbd\x93\xe5\x8b\x95\xe3\x81\xaa\xe3\x81\x97</"
        "Message></A>"
        "<A><Date>2024-03-05 "
        "7:05:09</Date><SerialNumber>S1</SerialNumber><Message>\xe9\x9b\xa2\xe5\xba\x8a</Message></A>"
        "<A><Date>2024-03-05 "
        "7:06:09</Date><SerialNumber>S1</SerialNumber><Message>\xe4\xbd\x93\xe5\x8b\x95\xe3\x81\xaa\xe3\x81\x97</"
        "Message></A>"
        "</NemuriScanAlarmInfo>";
    // The cases build on each other. The first one queues a fault for both uploads of its cycle,
    // and the second checks the sleep-log half of it, so it arranges nothing.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString category;
        QString line;
    } cases[] = {
        {"a refused alarm upload names its status",
         [this] {
             standin->queueFault("velmoraapi/iot/sensor01/alart", {{"status", 503}, {"body", "busy"}});
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"status", 500}, {"body", "down"}});
         },
         "ALARM_INFO", "AlarmInfo upload failed with status 503; "},
        {"so does a refused sleep-log upload of the same cycle", [] {}, "LOGS_INFO",
         "LogsInfo upload failed with status 500; "},
        {"alarms of kinds not sent are counted",
         [&] {
             QFile file(alarmFile);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(unsentKinds);
         },
         "ALARM_INFO",
         QStringLiteral("AlarmInfo passed over 3 alarm(s) of kinds that are not sent: 体動なし 2, 離床 1")},
        {"a kind 00 file says why it is passed over from now on", [] {}, "LOGS_INFO",
         "; it is analysed again when it or its sensor's analysis kind changes"},
        // A new sleep log takes the cycle on to its state step.
        {"a state folder without its file says so",
         [this] {
             QFile::remove(path("data/state/NemuriScanStateInfo.xml"));
             writeFile(tree.logFolder + "/ZZ_NemuriScan/broken.csv", brokenPeriodLog);
             dateChanged(tree.logFolder + "/ZZ_NemuriScan/broken.csv");
         },
         "STATE_INFO", "\nNo file named NemuriScanStateInfo.xml in the folder: no sensor is registered."},
        {"an alarm folder without its file says so", [&] { QFile::remove(alarmFile); }, "ALARM_INFO",
         "\nNo file named NemuriScanAlarmInfo.xml in the folder: no alarm can be sent."},
        {"a folder gone under the timer reaches the error log",
         [this] { context().prefs().setString(alarmFolderKey, path("gone")); }, "APPLICATION_ERROR",
         "Alarm And Logs scanning stopped: cannot list the folder " + path("gone")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        cycle();
        // Reads the logs of all cycles so far, which is how a case that arranges nothing can find
        // a line written by an earlier cycle.
        const QString logs = allLogs();
        EXPECT_TRUE(logs.contains(c.line)) << logs.toStdString();
        // Such an entry has to stand in the error log of the day too, not just among the ordinary
        // entries.
        if (c.category == "APPLICATION_ERROR") {
            EXPECT_TRUE(
                readText(logFolder() + '/' + clock->now().toString("yyyy-MM-dd") + "-error.log").contains(c.line));
        }
    }
    ASSERT_FALSE(fileOfKind("00").isEmpty());
    EXPECT_TRUE(allLogs().contains("\nno record from " + fileOfKind("00")));
}

TEST_F(ScanCycle, SameFileNamesInTwoSensorFoldersAreTwoKeys) {
    // Marks sensor A's night as sent before the cycle. If keys were bare file names, B's night.csv
    // would be taken for the same file and held back.
    recordFileNames(context().database(), {QStringLiteral("A_NemuriScan/night.csv")});
    const QString file = tree.logFiles.value(0);
    for (const char* sensor : {"A", "B"}) {
        QDir().mkpath(tree.logFolder + '/' + QString::fromLatin1(sensor) + "_NemuriScan");
        const QString copy = tree.logFolder + '/' + QString::fromLatin1(sensor) + "_NemuriScan/night.csv";
        ASSERT_TRUE(QFile::copy(file, copy));
        // The copies have just been written, so their time is set back to keep them from waiting
        // as files still in progress.
        dateChanged(copy);
    }
    cycle();
    EXPECT_EQ(sentFileNames(context().database(), {QStringLiteral("B_NemuriScan/night.csv")}).size(), 1);
}

TEST_F(ScanCycle, AFailingStepEndsTheCycleAndAMissingFolderIsLogged) {
    // The alarm step comes first in a cycle, so a missing alarm folder ends it before the sleep
    // logs are looked at.
    context().prefs().setString(alarmFolderKey, path("gone"));
    const ScanCycleReport report = cycle();
    EXPECT_FALSE(report.completed);
    EXPECT_TRUE(todayLog().contains("Alarm And Logs scanning stopped: cannot list the folder " + path("gone")));
    EXPECT_TRUE(toast->texts.empty());
    EXPECT_EQ(toast->overlaysOpen, 0);
}

TEST_F(ScanCycle, ACycleDueWhileAnotherRunsIsSkipped) {
    // Delaying the access token by 300 ms keeps the first cycle unfinished while the second one is
    // started.
    standin->queueFault("velmoraapi/accesstoken", {{"delay_ms", 300}});
    // A QCoro task begins to run when it is called, so this cycle is under way before anything
    // awaits it. The task is kept and awaited below, so the test does not end with the cycle still
    // running.
    QCoro::Task<ScanCycleReport> running = runScanCycle(services());
    const ScanCycleReport skipped = cycle();
    EXPECT_FALSE(skipped.completed);
    EXPECT_TRUE(todayLog().contains("Alarm And Logs scanning skipped: the previous cycle is still running"));
    EXPECT_TRUE(awaitTask(std::move(running)).completed);
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/analysis").size(), 1u);
}

TEST_F(ScanCycle, ARecordThatCannotBeWrittenStopsTheCycleBeforeItsUpload) {
    const QString record = path("test.db");
    // The alarm keys are written before the alarm upload, so refusing them stops both uploads.
    // Refusing the file keys comes later in the cycle, when the alarms have already gone.
    const struct {
        const char* fault;
        const char* failingTable;
        bool alarmsGo;
    } cases[] = {
        {"alarm keys refused", "SaveAlarmDate", false},
        {"file keys refused", "SaveFileName", true},
    };
    for (const auto& c : cases) {
        // Opens the record anew for each case. A TEMP trigger belongs to the connection that made
        // it, so the fault of the previous case goes away with the old connection.
        openDatabase();
        toast->texts.clear();
        const size_t alarmUploads = requestsTo("velmoraapi/iot/sensor01/alart").size();
        // RAISE(FAIL) makes each insert into the chosen table fail with SQLite's own text for a
        // full disk, while reading and the other tables go on working.
        context().database().exec(std::string("CREATE TEMP TRIGGER full BEFORE INSERT ON main.") + c.failingTable +
                                  " BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END");
        const ScanCycleReport report = cycle();
        const QString reason = "the record " + record + " cannot be written: database or disk is full";
        EXPECT_FALSE(report.completed) << c.fault;
        EXPECT_EQ(report.recordProblem, reason) << c.fault;
        EXPECT_EQ(report.failure, SyncFailure{SyncFailure::Kind::recordUnusable}) << c.fault;
        EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/alart").size() > alarmUploads, c.alarmsGo) << c.fault;
        EXPECT_TRUE(requestsTo("velmoraapi/iot/sensor01/analysis").empty()) << c.fault;
        EXPECT_EQ(toast->textList(), QStringList{noticeText(Notice{Notice::Kind::recordUnwritable, record}).text})
            << c.fault;
        EXPECT_EQ(toast->overlaysOpen, 0) << c.fault;
        EXPECT_TRUE(todayLog().contains(reason)) << c.fault;
    }
    // Once the record takes writes again, everything goes, and goes once.
    openDatabase();
    EXPECT_EQ(cycle().sleepLogs.sent, analysableFiles());
    // Two more cycles and nothing further goes: the refused attempts before left no key that would
    // hide an item and no item that would go twice.
    EXPECT_EQ(cycle().alarms.sent + cycle().sleepLogs.sent, 0);
    EXPECT_EQ(analysedSensors().size(), analysableFiles());
}

TEST_F(ScanCycle, ADamagedRecordRefusesEveryCycleWithoutARequest) {
    context().setDatabaseDamage(QStringLiteral("the record /x/nocturna.db is damaged (test)"));
    // Requests made while the fixture was set up are counted first, so the check below covers the
    // two refused cycles alone.
    const size_t requests = standin->requests().size();
    for (int tick = 0; tick < 2; ++tick) {
        const ScanCycleReport report = cycle();
        EXPECT_FALSE(report.completed);
        EXPECT_EQ(report.recordProblem, QStringLiteral("the record /x/nocturna.db is damaged (test)"));
        EXPECT_EQ(report.failure, SyncFailure{SyncFailure::Kind::recordUnusable});
    }
    // The damage is checked before anything else is done, so not even a login reaches the cloud.
    EXPECT_EQ(standin->requests().size(), requests);
    EXPECT_EQ(todayLog().count("Alarm And Logs scanning refused: the record /x/nocturna.db is damaged (test)"), 2);
    EXPECT_EQ(toast->textList(),
              QStringList(2, noticeText(Notice{Notice::Kind::recordDamaged, platform->support + "/nocturna.db"}).text));
    EXPECT_EQ(toast->overlaysOpen, 0);
}

TEST_F(ScanCycle, WhatTheCloudAcceptedWhileTheRecordRefusedItsCommitIsKeptAsideAndNeverSentAgain) {
    ScanCycleReport first;
    {
        // Commits are refused while this object lives. The block ends before the second cycle, so
        // that one can write to the record again.
        const RefusedCommits refused(context().database());
        first = cycle();
    }
    // The cycle counts as completed although nothing reached the record: the cloud has the data,
    // and the keys went to the side file.
    EXPECT_TRUE(first.completed);
    EXPECT_GT(first.alarms.sent, 0);
    EXPECT_EQ(first.sleepLogs.sent, analysableFiles());
    EXPECT_TRUE(QFile::exists(keptKeysFile()));
    EXPECT_TRUE(logged("ALARM_INFO", "AlarmInfo sent, but the record could not take its "));
    EXPECT_TRUE(logged("LOGS_INFO", "LogsInfo sent, but the record could not take its "));

    const ScanCycleReport second = cycle();
    EXPECT_EQ(second.alarms.sent + second.sleepLogs.sent, 0);
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/alart").size(), 1u);
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/analysis").size(), 1u);
    // The side file disappears once its keys are in the record; the row counts below show that
    // none was lost on the way.
    EXPECT_FALSE(QFile::exists(keptKeysFile()));
    EXPECT_EQ(recordedKeys("SaveAlarmDate"), first.alarms.sent);
    EXPECT_EQ(recordedKeys("SaveFileName"), first.sleepLogs.sent);
    EXPECT_TRUE(logged("ALARM_INFO", QStringLiteral("AlarmInfo %1 key(s) kept in %2 moved into the record.")
                                         .arg(first.alarms.sent)
                                         .arg(keptKeysFile())));
    EXPECT_TRUE(logged("LOGS_INFO", QStringLiteral("LogsInfo %1 key(s) kept in %2 moved into the record.")
                                        .arg(first.sleepLogs.sent)
                                        .arg(keptKeysFile())));
}

// Another program reading the record (a browser left open, a backup) holds
// no lock a commit waits for: what the cloud accepted goes into the record.
TEST_F(ScanCycle, AReaderHoldingTheRecordNeverKeepsACommitOut) {
    ScanCycleReport first;
    {
        // The read stays open for the whole first cycle, from its first write to its last commit.
        const HeldRead browser(path("test.db"));
        first = cycle();
    }
    EXPECT_TRUE(first.completed);
    EXPECT_GT(first.alarms.sent, 0);
    EXPECT_EQ(first.sleepLogs.sent, analysableFiles());
    // No side file and no entry about a refused commit: the keys went straight into the record
    // while the reader was still there.
    EXPECT_FALSE(QFile::exists(keptKeysFile()));
    EXPECT_FALSE(allLogs().contains("could not take its"));
    EXPECT_EQ(recordedKeys("SaveAlarmDate"), first.alarms.sent);
    EXPECT_EQ(recordedKeys("SaveFileName"), first.sleepLogs.sent);
    EXPECT_EQ(cycle().alarms.sent + cycle().sleepLogs.sent, 0);
    EXPECT_EQ(analysedSensors().size(), analysableFiles());
}

// The record's write-ahead log is folded into its file after each cycle, so
// a copy of the file alone (what a backup that knows no log takes) holds
// everything the cycles before it recorded.
TEST_F(ScanCycle, TheRecordFileAloneHoldsWhatTheCycleRecorded) {
    const ScanCycleReport first = cycle();
    ASSERT_EQ(first.sleepLogs.sent, analysableFiles());
    // Copies the database file by itself, without the write-ahead log beside it. Rows still in
    // that log would be missing from the counts below.
    ASSERT_TRUE(QFile::copy(path("test.db"), path("copy.db")));
    SQLite::Database copy(path("copy.db").toStdString(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(copy.execAndGet("SELECT COUNT(*) FROM SaveFileName").getInt(), first.sleepLogs.sent);
    EXPECT_EQ(copy.execAndGet("SELECT COUNT(*) FROM SaveAlarmDate").getInt(), first.alarms.sent);
    // The journal must agree with the key table: one row in state 'sent' for each delivered file.
    EXPECT_EQ(copy.execAndGet("SELECT COUNT(*) FROM SleepLogJournal WHERE state = 'sent'").getInt(),
              first.sleepLogs.sent);
}

TEST_F(ScanCycle, TheNextRunTakesTheKeptKeysIntoTheRecordAndSendsNothingAgain) {
    // An optional, so that the fault can be lifted and set again on another connection in the
    // course of the test.
    std::optional<RefusedCommits> refused(context().database());
    const ScanCycleReport first = cycle();
    ASSERT_TRUE(QFile::exists(keptKeysFile()));

    // The record still refuses them: the keys stay aside, and still count as sent.
    refused.reset();
    // The fault is lifted before this line because it was made on the connection that is now let
    // go; the next line sets it on the new one.
    startAfresh();
    refused.emplace(context().database());
    const ScanCycleReport second = cycle();
    // Nothing is sent although the record has no keys yet, so the cycle has to read the side file
    // before it decides what is new.
    EXPECT_EQ(second.alarms.sent + second.sleepLogs.sent, 0);
    EXPECT_TRUE(QFile::exists(keptKeysFile()));
    EXPECT_TRUE(logged("ALARM_INFO", "AlarmInfo " + QString::number(first.alarms.sent) + " key(s) kept in " +
                                         keptKeysFile() + " not yet moved into the record ("));

    refused.reset();
    // This time the new connection takes commits, and the third cycle can move the keys and remove
    // the side file.
    startAfresh();
    const ScanCycleReport third = cycle();
    EXPECT_EQ(third.alarms.sent + third.sleepLogs.sent, 0);
    EXPECT_FALSE(QFile::exists(keptKeysFile()));
    EXPECT_EQ(recordedKeys("SaveAlarmDate"), first.alarms.sent);
    EXPECT_EQ(recordedKeys("SaveFileName"), first.sleepLogs.sent);
    // One alarm upload in three cycles and two restarts; the line below says the same of the
    // analyses.
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/alart").size(), 1u);
    EXPECT_EQ(analysedSensors().size(), analysableFiles());
}

TEST_F(ScanCycle, KeptKeysThatCannotBeReadStopTheCycleBeforeAnyUpload) {
    installFailureLog();
    // Three ways for the side file to be unusable: text that ends in the middle of the JSON, a
    // number where a key should be, and a string where the list should be. Each must give its own
    // reason.
    const struct {
        const char* fault;
        QByteArray content;
        const char* reason;
    } cases[] = {
        {"cut short", R"({"SaveAlarmDate": ["2024/03/05 07:0)", "it is not a JSON object"},
        {"a key that is no text", R"({"SaveFileName": [7]})", "\"SaveFileName\" holds a key that is no text"},
        {"no list", R"({"SaveAlarmDate": "x"})", "\"SaveAlarmDate\" is not a list"},
    };
    for (const auto& c : cases) {
        // Replaces the content left by the previous case. Guessing at unreadable keys could send
        // delivered items a second time, so the cycle stops.
        writeFile(keptKeysFile(), c.content);
        const ScanCycleReport report = cycle();
        EXPECT_FALSE(report.completed) << c.fault;
        const QString why = "the kept keys file " + keptKeysFile() + " cannot be read: " + c.reason;
        EXPECT_TRUE(todayLog().contains("Alarm And Logs scanning stopped: " + why)) << c.fault;
        // The status line names the record, as for any record that cannot be
        // used, and the error log says which file and why.
        const std::optional<SyncOutcome> shown = outcomes().last(SyncPass::alarmsAndLogs);
        // Both optionals are checked first because the next line reads the failure through them.
        ASSERT_TRUE(shown && shown->failure) << c.fault;
        EXPECT_EQ(syncFailureReason(*shown->failure), QStringLiteral("送信記録を使えません")) << c.fault;
        EXPECT_TRUE(todayLog(QStringLiteral("-error")).contains(why)) << c.fault;
        EXPECT_EQ(report.recordProblem, why) << c.fault;
    }
    // Checked after the loop, so it covers the three cycles together: neither alarms nor analyses
    // left while the kept keys were unreadable.
    EXPECT_TRUE(requestsTo("velmoraapi/iot/sensor01/alart").empty());
    EXPECT_TRUE(requestsTo("velmoraapi/iot/sensor01/analysis").empty());
}

}  // namespace
}  // namespace nocturna::testing
