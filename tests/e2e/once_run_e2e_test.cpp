#include "sim/sample_data/sample_data.h"
#include "tests/support/record_fixtures.h"
#include "tests/support/temp_home.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna::testing {
namespace {

using Json = nlohmann::ordered_json;

QString programUnderTest() { return qEnvironmentVariable("NOCTURNA_E2E_PROGRAM", QStringLiteral(NOCTURNA_BINARY)); }
bool windowsProgram() { return programUnderTest().endsWith(QLatin1String(".exe")); }

// This build's program, or the one NOCTURNA_E2E_PROGRAM names, started
// through the command in NOCTURNA_E2E_LAUNCHER (a ;-list: a Windows build
// passes its wine wrapper).
void startProgram(QProcess& process, const QStringList& arguments) {
    QStringList launcher = qEnvironmentVariable("NOCTURNA_E2E_LAUNCHER").split(';', Qt::SkipEmptyParts);
    if (launcher.isEmpty()) {
        process.start(programUnderTest(), arguments);
        return;
    }
    const QString command = launcher.takeFirst();
    process.start(command, launcher + QStringList{programUnderTest()} + arguments);
}

// A Windows program ends its console lines with CR LF.
QString consoleText(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    if (windowsProgram()) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    return text;
}

// A private home for one run of the program. A Windows program under wine
// keeps its profile, settings and support folder in the wine prefix instead:
// a private one per home.
QProcessEnvironment privateHome(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("NOCTURNA_WINEPREFIX", home + "/wine");
    return environment;
}

// Generated sample folders, the stand-in executable on a free port and a
// private home for the program, all in one temporary folder.
class OnceRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sim::SampleDataOptions options;
        options.outputDir = dir.filePath("data");
        options.sensors = 6;
        options.days = 2;
        options.seed = 11;
        tree = sim::writeSampleTree(options);
        writeFaults(Json::object());
        startStandin();
    }
    void TearDown() override { stopStandin(); }

    // The stand-in on a free port, with these options besides the usual ones.
    void startStandin(const QStringList& options = {}) {
        standin.setProgram(QStringLiteral(STANDIN_BINARY));
        standin.setArguments(QStringList{"--port", "0", "--params", tree.paramsFile, "--record",
                                         dir.filePath("record.jsonl"), "--faults", dir.filePath("faults.json")} +
                             options);
        standin.start();
        ASSERT_TRUE(standin.waitForReadyRead(10000));
        port = QString::fromUtf8(standin.readLine()).trimmed();
        ASSERT_FALSE(port.isEmpty());
    }
    void stopStandin() {
        standin.terminate();
        standin.waitForFinished(5000);
    }

    void writeFaults(const Json& faults) {
        QFile file(dir.filePath("faults.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(faults.dump()));
    }

    // Runs `nocturna --once` on the sample folders; yields its exit code.
    int runOnce() {
        return run({"--once", "--base-url", "http://127.0.0.1:" + port + "/", "--state-folder",
                    dir.filePath("data/state"), "--alarm-folder", dir.filePath("data/alarm"), "--log-folder",
                    tree.logFolder, "--local-log-folder", dir.filePath("logs")});
    }
    // Runs the program in the private home; yields its exit code.
    int run(const QStringList& arguments) {
        QProcess program;
        QProcessEnvironment environment = privateHome(dir.filePath("home"));
        environment.remove("NOCTURNA_BASE_URL");
        program.setProcessEnvironment(environment);
        startProgram(program, arguments);
        EXPECT_TRUE(program.waitForFinished(60000));
        lastError = consoleText(program.readAllStandardError());
        lastOutput = consoleText(program.readAllStandardOutput());
        return program.exitCode();
    }
    // The record as this test reaches it, and as the program names it. A
    // Windows program keeps it in the user's profile folder, under wine in
    // the prefix of the private home (made by the program's first run).
    QString record() {
        if (!windowsProgram()) {
            return dir.filePath("home/.local/share/nocturna/nocturna/nocturna.db");
        }
        return dir.filePath("home/wine/drive_c/users/" + windowsUser() + "/nocturna.db");
    }
    QString recordShown() { return windowsProgram() ? "C:/users/" + windowsUser() + "/nocturna.db" : record(); }
    QString windowsUser() {
        const QDir users(dir.filePath("home/wine/drive_c/users"));
        if (!users.exists()) {
            run({"--version"});
        }
        QStringList names = users.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("Public"));
        return names.value(0);
    }

    // How many times each item arrived at an endpoint: analyses by sensor,
    // alarms by date and sensor. Requests refused for their size do not count.
    std::map<std::string, int> arrivals(const std::string& path) const {
        std::map<std::string, int> counts;
        QFile record(dir.filePath("record.jsonl"));
        if (!record.open(QIODevice::ReadOnly)) {
            return counts;
        }
        for (const QByteArray& line : record.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            const Json request = Json::parse(line.toStdString());
            // A body the stand-in refused as too large never arrived.
            if (request["path"] != path || request.contains("refused")) continue;
            for (const auto& form : request["body"]["statics_param"]) {
                counts[form["sensor_id"].get<std::string>() + form.value("alert_date", Json("")).get<std::string>()]++;
            }
        }
        return counts;
    }
    static void writeFile(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    static int total(const std::map<std::string, int>& counts) {
        int sum = 0;
        for (const auto& [key, count] : counts) sum += count;
        return sum;
    }
    void expectEverythingOnceThenNothing();
    static bool eachOnce(const std::map<std::string, int>& counts) {
        for (const auto& [key, count] : counts) {
            if (count != 1) return false;
        }
        return !counts.empty();
    }

    QTemporaryDir dir;
    sim::SampleTree tree;
    QProcess standin;
    QString port;
    QString lastError;
    QString lastOutput;
};

const std::string analysisPath = "velmoraapi/iot/sensor01/analysis";
const std::string alartPath = "velmoraapi/iot/sensor01/alart";

// Two runs over the sample folders: the first delivers every alarm and
// analysis once, the second sends nothing.
void OnceRun::expectEverythingOnceThenNothing() {
    ASSERT_EQ(runOnce(), 0) << lastError.toStdString();
    const auto analyses = arrivals(analysisPath);
    const auto alarms = arrivals(alartPath);
    EXPECT_TRUE(eachOnce(analyses));
    EXPECT_TRUE(eachOnce(alarms));
    EXPECT_GT(total(alarms), tree.alarmCount / 2);

    ASSERT_EQ(runOnce(), 0) << lastError.toStdString();
    EXPECT_EQ(arrivals(analysisPath), analyses);
    EXPECT_EQ(arrivals(alartPath), alarms);
    EXPECT_TRUE(lastError.contains("alarms: 0 sent, 0 skipped, 0 failed; sleep logs: 0 sent, 0 skipped, 0 failed"));
}

TEST_F(OnceRun, EveryAlarmAndAnalysisArrivesOnceAndASecondRunSendsNothing) { expectEverythingOnceThenNothing(); }

TEST_F(OnceRun, AFrontEndThatRefusesLargeBodiesStillGetsEverythingOnce) {
    stopStandin();
    startStandin({"--max-body-bytes", "1500"});
    expectEverythingOnceThenNothing();
}

TEST_F(OnceRun, FailedUploadsExitOneAndGoOnceOnTheNextHealthyRun) {
    writeFaults(
        {{analysisPath, {{{"status", 500}, {"body", "down"}}}}, {alartPath, {{{"drop", true}}, {{"drop", true}}}}});
    EXPECT_EQ(runOnce(), 1);
    EXPECT_TRUE(lastError.contains(" failed"));
    // A dropped connection is likely short: the run tries again and delivers.
    writeFaults({{analysisPath, {{{"drop", true}}, {{"drop", true}}}}});
    ASSERT_EQ(runOnce(), 0) << lastError.toStdString();
    ASSERT_EQ(runOnce(), 0);
    // Every failed attempt reached the stand-in; each item was accepted once.
    const auto analyses = arrivals(analysisPath);
    const auto alarms = arrivals(alartPath);
    for (const auto& [sensor, count] : analyses) {
        EXPECT_EQ(count, 4) << sensor;  // refused, dropped twice, delivered
    }
    for (const auto& [alarm, count] : alarms) {
        EXPECT_EQ(count, 3) << alarm;  // dropped twice, delivered on a later try of the first run
    }
}

TEST_F(OnceRun, BrokenInputIsSkippedAndTheRestArrives) {
    writeFile(tree.logFolder + "/BROKEN_NemuriScan/b.csv", "garbage,\"unclosed\r\n\x81\x82\x83");
    QFile alarmFile(tree.alarmFile);
    ASSERT_TRUE(alarmFile.open(QIODevice::ReadOnly));
    QByteArray alarms = alarmFile.readAll();
    alarmFile.close();
    alarms.replace("</NemuriScanAlarmInfo>",
                   "<Alarm><Date>yesterday</Date><SerialNumber>X</"
                   "SerialNumber><Message>\x97\xa3\x8f\xb0\x8c\x9f\x92\x6d</Message></Alarm></NemuriScanAlarmInfo>");
    writeFile(tree.alarmFile, alarms);

    EXPECT_EQ(runOnce(), 1);
    EXPECT_TRUE(lastError.contains("skipped")) << lastError.toStdString();
    EXPECT_TRUE(eachOnce(arrivals(analysisPath)));
    EXPECT_TRUE(eachOnce(arrivals(alartPath)));
    EXPECT_EQ(arrivals(alartPath).count("X"), 0u);
}

TEST_F(OnceRun, AWrongPasswordExitsOneWithoutShowingIt) {
    QFile config(dir.filePath("config.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(fullConfigJson());
    config.close();
    QProcess program;
    program.setProcessEnvironment(privateHome(dir.filePath("home2")));
    startProgram(program, {"--once", "--config", dir.filePath("config.json"), "--base-url",
                           "http://127.0.0.1:" + port + "/", "--local-log-folder", dir.filePath("logs2")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString output = consoleText(program.readAllStandardError() + program.readAllStandardOutput());
    EXPECT_TRUE(output.contains("login failed: the cloud refused the id or password (401)")) << output.toStdString();
    EXPECT_FALSE(output.contains("s3cret-pass"));
}

TEST_F(OnceRun, ARecordThatCannotBeWrittenSendsNothingAndExitsOneUntilItCanAgain) {
    QDir().mkpath(QFileInfo(record()).absolutePath());
    writeRecord(record(), {}, {});
    const auto refuse = [&](const char* sql) {
        SQLite::Database database(record().toStdString(), SQLite::OPEN_READWRITE);
        database.exec(sql);
    };
    refuse(
        "CREATE TRIGGER full BEFORE INSERT ON SaveAlarmDate BEGIN SELECT RAISE(FAIL, 'database or disk is full'); "
        "END");
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(runOnce(), 1);
        EXPECT_TRUE(lastError.contains("; the cycle stopped: the record " + recordShown() +
                                       " cannot be written: database or disk is full\n"))
            << lastError.toStdString();
    }
    EXPECT_TRUE(arrivals(alartPath).empty());
    EXPECT_TRUE(arrivals(analysisPath).empty());

    refuse("DROP TRIGGER full");
    ASSERT_EQ(runOnce(), 0) << lastError.toStdString();
    EXPECT_TRUE(eachOnce(arrivals(alartPath)));
    EXPECT_TRUE(eachOnce(arrivals(analysisPath)));
}

TEST_F(OnceRun, ADamagedRecordStopsTheRunsUntilItIsRepaired) {
    ASSERT_EQ(runOnce(), 0) << lastError.toStdString();
    const auto analyses = arrivals(analysisPath);
    const auto alarms = arrivals(alartPath);
    breakIndexPage(record(), QStringLiteral("sqlite_autoindex_SaveAlarmDate_1"));
    const QByteArray damaged = fileBytes(record());

    EXPECT_EQ(runOnce(), 1);
    EXPECT_TRUE(lastError.contains("--repair-database")) << lastError.toStdString();
    EXPECT_TRUE(lastError.contains("; the cycle stopped: the record " + recordShown() + " is damaged ("))
        << lastError.toStdString();
    EXPECT_EQ(fileBytes(record()), damaged);
    EXPECT_EQ(arrivals(alartPath), alarms);

    ASSERT_EQ(run({"--repair-database"}), 0) << lastError.toStdString();
    EXPECT_TRUE(lastOutput.contains("the old record was moved to " + recordShown() + ".damaged-"));
    EXPECT_TRUE(lastOutput.contains(QStringLiteral("keys saved into the fresh record %1: ").arg(recordShown())));
    EXPECT_TRUE(lastOutput.contains(" alarms; 0 rows could not be read\njournal entries of sleep-log files saved: "))
        << lastOutput.toStdString();

    ASSERT_EQ(runOnce(), 0) << lastError.toStdString();
    EXPECT_EQ(arrivals(analysisPath), analyses);
    EXPECT_EQ(arrivals(alartPath), alarms);
}

TEST_F(OnceRun, ARunEndedDuringItsPassRecordsAllOrNothingAndTheNextSendsTheRest) {
    if (windowsProgram()) {
        GTEST_SKIP() << "a Windows program under wine cannot be stopped from a Linux test";
    }
    // A backlog whose pass takes a while: the run is ended once its alarms
    // have gone, while its sleep logs are being read and analysed.
    QDir(tree.logFolder).removeRecursively();
    sim::SampleDataOptions options;
    options.outputDir = dir.filePath("backlog");
    options.sensors = 6;
    options.days = 30;
    options.filesPerSensor = 20;
    options.seed = 11;
    tree = sim::writeSampleTree(options);
    QProcess program;
    QProcessEnvironment environment = privateHome(dir.filePath("home"));
    environment.remove("NOCTURNA_BASE_URL");
    program.setProcessEnvironment(environment);
    startProgram(program, {"--once", "--base-url", "http://127.0.0.1:" + port + "/", "--state-folder",
                           dir.filePath("backlog/state"), "--alarm-folder", dir.filePath("backlog/alarm"),
                           "--log-folder", tree.logFolder, "--local-log-folder", dir.filePath("logs")});
    ASSERT_TRUE(program.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (arrivals(alartPath).empty() && waited.elapsed() < 60000) {
        QThread::msleep(2);
    }
    ASSERT_FALSE(arrivals(alartPath).empty()) << "no alarm arrived within 60 s";
    // The kill must land while the run works; a run that already ended
    // would test nothing.
    ASSERT_EQ(program.state(), QProcess::Running) << "the run ended before it could be stopped";
    program.kill();
    ASSERT_TRUE(program.waitForFinished());
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << "the run ended by itself, not by the kill";

    // A run killed inside its transaction leaves a hot journal; the first
    // read rolls it back, which needs a connection that may write.
    SQLite::Database database(record().toStdString(), SQLite::OPEN_READWRITE);
    const int recorded = database.execAndGet("SELECT COUNT(*) FROM SaveFileName").getInt();
    const int analysed = total(arrivals(analysisPath));
    EXPECT_TRUE(recorded == 0 || recorded == analysed) << recorded << " of " << analysed << " recorded";

    EXPECT_EQ(runOnce(), 0) << lastError.toStdString();
    // Every file of a sensor whose kind is not "00" is recorded, and arrived
    // twice only if the run was ended between the cloud's reply and the record.
    QFile paramsFile(tree.paramsFile);
    ASSERT_TRUE(paramsFile.open(QIODevice::ReadOnly));
    const Json params = Json::parse(paramsFile.readAll().toStdString());
    int files = 0;
    for (const auto& [sensor, statics] : params.items()) {
        files += statics["analysis_knd"] == "00" ? 0 : options.filesPerSensor;
    }
    EXPECT_EQ(database.execAndGet("SELECT COUNT(*) FROM SaveFileName").getInt(), files);
    EXPECT_EQ(total(arrivals(analysisPath)), files + (recorded == 0 ? analysed : 0));
}

TEST_F(OnceRun, ABadCommandLineExitsTwo) {
    QProcess program;
    startProgram(program, {"--once", "--base-url", "http://no-slash"});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_EQ(consoleText(program.readAllStandardError()),
              "nocturna: option --base-url must end with \"/\": http://no-slash\n");
}

}  // namespace
}  // namespace nocturna::testing
