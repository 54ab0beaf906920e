/*
 * Runs the whole start-up sequence against a temporary home and checks what it leaves behind: log
 * entries, configuration, database, timers and errors. The sequence chooses the log folder, loads
 * the configuration, opens the database and then sets up the timers, so a failure at one step
 * shows in which entries and objects exist afterwards. A bad folder, configuration or timer
 * setting ends the start-up, while an unusable database is only reported. Tests needing a second
 * start call `restart` first, which drops the process state but keeps the files, so the day's log
 * gathers entries from each start.
 */
#include "app/startup/startup_sequence.h"
#include "app/cloud/cloud_client.h"
#include "app/config/configuration_file.h"
#include "app/context/app_context.h"
#include "app/logs/log_files.h"
#include "app/record/kept_parameters.h"
#include "app/record/record_file.h"
#include "app/record/record_repair.h"
#include "app/record/sent_keys.h"
#include "app/startup/scan_timers.h"
#include "tests/support/record_fixtures.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace nocturna::testing {
namespace {

class StartUp : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // The sequence chooses the local log folder itself: keep only the
        // preferences from the home.
        TempHome::restart();
    }
    // Runs the sequence; "" when it succeeded, else the error's message.
    QString startUp(Scheduling scheduling = Scheduling::periodic) {
        try {
            runStartup(runtime(), scheduling);
            return QString();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    }
    QString defaultLogFolder() const { return platform->support + QStringLiteral("/localLogs"); }
    QString record() const { return platform->support + QStringLiteral("/nocturna.db"); }
    // Forgets the process state as a new process would, keeping the files.
    void restart() {
        TempHome::restart();
        // Leaves a usable configuration in place; a test that needs a different one has to write
        // it after this call.
        writeConfig(fullConfigJson());
    }
    QString todayDefaultLog() const {
        // Named by the day of the test clock, not the real date.
        return readText(defaultLogFolder() + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + ".log");
    }
};

TEST_F(StartUp, FirstStartWritesTheThreeEntriesInOrderWithThePasswordMasked) {
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());

    EXPECT_EQ(logs().folder(), defaultLogFolder());
    const QString log = todayDefaultLog();
    const qsizetype folderEntry =
        log.indexOf("Inti local logs folder...\nlocalLogsFolderPath -> " + defaultLogFolder());
    const qsizetype configEntry = log.indexOf("Application lunched\nto loading configuration...\nconfiguration:\n{");
    const qsizetype databaseEntry =
        log.indexOf(QRegularExpression("Inti database...\ndatabase: 1 " +
                                       QRegularExpression::escape(platform->support) + "/nocturna.db\nInit Succeed!"));
    // `indexOf` gives -1 for a missing entry, so this check and the two below prove both that all
    // three entries exist and that they come in order.
    EXPECT_GE(folderEntry, 0);
    EXPECT_GT(configEntry, folderEntry);
    EXPECT_GT(databaseEntry, configEntry);
    EXPECT_FALSE(log.contains("s3cret-pass"));
    EXPECT_TRUE(log.contains(R"("pw":"******")"));
    // The loaded configuration is also handed to the context, not just logged.
    EXPECT_EQ(context().configuration().officeCode, QStringLiteral("OF001"));
}

TEST_F(StartUp, StoredLocalLogFolderIsUsedAsStored) {
    const QString stored = path(QStringLiteral("chosen"));
    context().prefs().setString(localLogFolderKey, stored);
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    EXPECT_EQ(logs().folder(), stored);
    // The sequence creates a stored folder when only its last part is missing.
    EXPECT_TRUE(QDir(stored).exists());
}

TEST_F(StartUp, StoredFolderWhosParentIsGoneEndsTheStartUp) {
    context().prefs().setString(localLogFolderKey, path(QStringLiteral("gone/logs")));
    writeConfig(fullConfigJson());
    EXPECT_TRUE(startUp().contains("cannot create the local log folder"));
    // The folder step comes before the configuration is loaded, so the context has none to give.
    EXPECT_THROW(context().configuration(), std::logic_error);
}

TEST_F(StartUp, BadConfigurationsEndTheStartUpAfterTheirMaskedEntry) {
    const struct {
        QByteArray json;
        QString message;
    } cases[] = {
        {R"({"id":"u","pw":"s3cret-pass", broken)", "is not valid JSON"},
        {R"({"pw":"s3cret-pass","toSleepThreshold":3.0})", "\"toSleepThreshold\" must be a whole number"},
        {R"(["pw"])", "must be a JSON object"},
        {R"({"pw":["s3cret-pass"]})", "\"pw\" must be a text, found array"},
    };
    for (const auto& c : cases) {
        restart();
        context().setPrefs(Preferences::openFile(path(QStringLiteral("prefs.ini"))));
        writeConfig(c.json);
        const QString error = startUp();
        // The message says what is wrong and in which file. For a value of the wrong type it gives
        // the kind found, such as "array", and never the value, which could be the password.
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        EXPECT_TRUE(error.contains(path(QStringLiteral("config.json")))) << error.toStdString();
        EXPECT_FALSE(error.contains("s3cret-pass"));
    }
    // The test clock stays put, so the four cases write to the same day's log: one configuration
    // entry each, even where the text could not be parsed.
    EXPECT_EQ(todayDefaultLog().count("configuration:\n"), 4);
    EXPECT_FALSE(todayDefaultLog().contains("s3cret-pass"));
    // None of the cases gets as far as the database step.
    EXPECT_FALSE(todayDefaultLog().contains("Inti database"));
}

TEST_F(StartUp, AMissingConfigurationFileIsNamedInTheLogAndTheError) {
    context().setConfigPath(path(QStringLiteral("absent.json")));
    const QString error = startUp();
    EXPECT_TRUE(error.contains(path(QStringLiteral("absent.json")))) << error.toStdString();
    // The log folder is chosen before the configuration is read, so there is already a log to hold
    // this entry.
    EXPECT_TRUE(todayDefaultLog().contains(QStringLiteral("to loading configuration...\nconfiguration file cannot be "
                                                          "read: ") +
                                           path(QStringLiteral("absent.json")) +
                                           QStringLiteral(": there is no such file")))
        << todayDefaultLog().toStdString();
}

TEST_F(StartUp, MissingPeriodWithItsFlagOnEndsTheStartUpAfterTheDatabaseEntry) {
    // The flag asks for the log scan but gives no minutes for it. The lack shows only when the
    // timers are set up, after the database was opened.
    writeConfig(R"({"logsIsAutoScanning":true,"stateInfoIsAutoScanning":false})");
    EXPECT_TRUE(startUp().contains("\"logsAutoScanningMinute\""));
    EXPECT_TRUE(todayDefaultLog().contains("Init Succeed!"));
    EXPECT_EQ(runtime().timers.alarmAndLogsTimer(), nullptr);
    // Not even the disk space timer is left, although no setting of its own is missing.
    EXPECT_EQ(runtime().timers.diskSpaceTimer(), nullptr);
}

TEST_F(StartUp, TimersFollowTheirFlagsAndPeriods) {
    writeConfig(R"({"logsIsAutoScanning":true,"logsAutoScanningMinute":5,"stateInfoIsAutoScanning":false})");
    ASSERT_EQ(startUp(), QString());
    ASSERT_NE(runtime().timers.alarmAndLogsTimer(), nullptr);
    // Minutes become milliseconds: 5 * 60 * 1000 = 300000.
    EXPECT_EQ(runtime().timers.alarmAndLogsTimer()->interval(), 5 * 60 * 1000);
    EXPECT_TRUE(runtime().timers.alarmAndLogsTimer()->isActive());
    // A flag that is off leaves no timer object at all, rather than a stopped one.
    EXPECT_EQ(runtime().timers.stateInfoTimer(), nullptr);
    // Runs hourly with no setting for it in this configuration.
    EXPECT_EQ(runtime().timers.diskSpaceTimer()->interval(), 60 * 60 * 1000);
}

TEST_F(StartUp, ASingleRunArmsNoTimerButChecksTheirSettings) {
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(Scheduling::once), QString());
    EXPECT_EQ(runtime().timers.alarmAndLogsTimer(), nullptr);
    EXPECT_EQ(runtime().timers.stateInfoTimer(), nullptr);
    EXPECT_EQ(runtime().timers.diskSpaceTimer(), nullptr);

    restart();
    context().setPrefs(Preferences::openFile(path(QStringLiteral("prefs.ini"))));
    // A single run would never use this period, yet its absence still ends the start-up, just as
    // in periodic scheduling.
    writeConfig(R"({"logsIsAutoScanning":true,"stateInfoIsAutoScanning":false})");
    EXPECT_TRUE(startUp(Scheduling::once).contains("\"logsAutoScanningMinute\""));
}

TEST_F(StartUp, KeptSensorParametersAreKnownFromTheStart) {
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    SensorParameters model;
    model.sensorId = QStringLiteral("S9");
    model.staticsParam.analysisKnd = QStringLiteral("02");
    // Written to the database of the first start, under the sensor's id.
    keepSensorParameters(context().database(), {{QStringLiteral("S9"), model}});
    // With the memory emptied, the value found after the restart can only have been loaded from
    // the database.
    services().memory.sensorParameters.clear();

    restart();
    context().setPrefs(Preferences::openFile(path(QStringLiteral("prefs.ini"))));
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    EXPECT_EQ(services().memory.sensorParameters.value(QStringLiteral("S9")).staticsParam.analysisKnd,
              QStringLiteral("02"));
}

// A tick without a login token logs in first; when that fails too, it only
// logs that it jumped.
TEST_F(StartUp, TicksWithoutALoginTokenWhoseLoginFailsLogThatTheyJumped) {
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    // A port nothing listens on: the login finds no connection.
    runtime().cloud.setBaseUrl(QStringLiteral("http://127.0.0.1:1/"));
    // The ticks are called directly, so the test does not have to wait for the timers' periods.
    runtime().timers.alarmAndLogsTick();
    runtime().timers.stateInfoTick();
    const QString jumped = QStringLiteral("\nautomatically StateFolder scanning begin\nNo Token!!! Jumped\n");
    // The failed login is reported later, not before the tick returns, so the log is polled until
    // the entry appears.
    ASSERT_EVENTUALLY(todayDefaultLog().contains(jumped), 10000);
    EXPECT_TRUE(todayDefaultLog().contains("AUTO_PROCESS_INFO\n" + QString(46, '-') +
                                           "\nautomatically Alarm And Logs scanning begin\nNo Token!!! Jumped\n"));
}

TEST_F(StartUp, UnopenableDatabaseIsLoggedWithItsReasonAndStartUpGoesOn) {
    // A folder in the place of the database file makes SQLite fail to open it, whatever rights the
    // test runs with.
    QDir().mkpath(platform->support + QStringLiteral("/nocturna.db"));
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    const QString errors = readText(defaultLogFolder() + '/' + clock->now().toString("yyyy-MM-dd") + "-error.log");
    EXPECT_TRUE(
        errors.contains("CONFIGURATION_ERROR\n" + QString(46, '-') +
                        "\nInti database...\nopenDatabase error:\nunable to open database file\nInit Failed!\n"))
        << errors.toStdString();
    // The user is told once, by a single toast headed like the log entry.
    EXPECT_EQ(toast->textList().size(), 1);
    EXPECT_TRUE(toast->textList().value(0).startsWith("openDatabase error\n"));
    // The context holds no database after the failed open, so code that asks for one gets an
    // exception instead of an unusable connection.
    EXPECT_THROW(context().database(), std::runtime_error);
    // The sequence went on to its last step.
    EXPECT_NE(runtime().timers.diskSpaceTimer(), nullptr);
}

TEST_F(StartUp, ADamagedRecordIsKeptAsItIsAndStopsTheScans) {
    const struct {
        const char* damage;
        std::function<void()> make;
    } cases[] = {
        {"emptied to 0 bytes", [&] { QFile(record()).resize(0); }},
        {"gone", [&] { QFile::remove(record()); }},
        {"last page cut", [&] { cutEnd(record(), 4096); }},
        {"end of the last page cut", [&] { cutEnd(record(), 100); }},
        {"index page broken", [&] { breakIndexPage(record(), QStringLiteral("sqlite_autoindex_SaveFileName_1")); }},
        {"not a database", [&] { writeFile(record(), QByteArray(8192, 'x')); }},
    };
    for (const auto& c : cases) {
        restart();
        QFile::remove(record());
        writeRecord(record(), sampleFileKeys(3), sampleAlarmKeys(3));
        // The preferences now say that this record once had its tables. That is how an empty or
        // missing file counts as damage here and not as a first start.
        markRecordTablesCreated(context().prefs(), record());
        c.make();
        // In the "gone" case there is no file beforehand, and there must be none afterwards: the
        // start-up may not put a fresh record in its place.
        const bool existed = QFile::exists(record());
        const QByteArray damaged = fileBytes(record());

        // Damage does not end the start-up; it is reported through `databaseDamage`.
        ASSERT_EQ(startUp(), QString()) << c.damage;
        const std::optional<QString> damage = context().databaseDamage();
        if (!damage) {
            ADD_FAILURE() << "not found damaged: " << c.damage;
            // The checks below need a value in `damage`. Moving on lets the remaining cases still
            // run.
            continue;
        }
        EXPECT_TRUE(damage->startsWith("the record " + record() + " is damaged (")) << damage->toStdString();
        EXPECT_THROW(context().database(), std::runtime_error) << c.damage;
        EXPECT_EQ(QFile::exists(record()), existed) << c.damage;
        // Compared byte for byte, so even opening the file to examine it may not change it. A
        // later repair depends on finding it untouched.
        EXPECT_EQ(fileBytes(record()), damaged) << c.damage;
    }
    // The log spans all the cases, so this holds for each of them.
    EXPECT_FALSE(todayDefaultLog().contains("Init Succeed!"));
    const QString errors = readText(defaultLogFolder() + '/' + clock->now().toString("yyyy-MM-dd") + "-error.log");
    // One damage entry for each case, six in all.
    EXPECT_EQ(errors.count("\nInti database...\ndatabase damaged:\nthe record " + record() + " is damaged ("),
              std::size(cases));
}

TEST_F(StartUp, AnEmptyFileBeforeTheTablesEverExistedIsAFirstStart) {
    // The preferences hold no mark for this record yet, which is the one difference from the
    // "emptied to 0 bytes" case above.
    writeFile(record(), QByteArray());
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    EXPECT_FALSE(context().databaseDamage().has_value());
    // The first successful start leaves the mark, so the same file found empty later would count
    // as damaged.
    EXPECT_TRUE(recordTablesExpected(context().prefs(), record()));
    restart();
    ASSERT_EQ(startUp(), QString());
    EXPECT_FALSE(context().databaseDamage().has_value());
    // One entry from each of the two starts.
    EXPECT_EQ(todayDefaultLog().count("Init Succeed!"), 2);
}

TEST_F(StartUp, RepairSavesTheReadableKeysAndTheNextStartIsClean) {
    // File keys and tables read are exact. Alarm keys have a lower and an upper limit, because how
    // many rows a broken or missing page held depends on how SQLite laid them out.
    const struct {
        const char* damage;
        std::function<void()> make;
        int fileKeys;
        int minAlarmKeys;
        int maxAlarmKeys;
        int tablesRead;
    } cases[] = {
        {"a leaf of the alarm table broken", [&] { breakFirstLeaf(record(), QStringLiteral("SaveAlarmDate")); }, 300, 1,
         299, 2},
        {"last page cut", [&] { cutEnd(record(), 4096); }, 300, 1, 300, 2},
        {"index page broken", [&] { breakIndexPage(record(), QStringLiteral("sqlite_autoindex_SaveFileName_1")); }, 300,
         300, 300, 2},
        {"emptied to 0 bytes", [&] { QFile(record()).resize(0); }, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        restart();
        QFile::remove(record());
        // With 300 keys a table spreads over several pages, so losing one page still leaves rows
        // to save.
        writeRecord(record(), sampleFileKeys(300), sampleAlarmKeys(300));
        markRecordTablesCreated(context().prefs(), record());
        c.make();
        // Taken before the start-up and the repair, as the measure for the file that is moved
        // aside.
        const QByteArray damaged = fileBytes(record());
        ASSERT_EQ(startUp(), QString()) << c.damage;
        EXPECT_TRUE(context().databaseDamage().has_value()) << c.damage;

        const RecordRepair repair = repairRecord(context(), *clock, record());
        // The name carries the time to the second, and the clock does not move between cases. The
        // first case therefore gets the plain name and the later ones a number: the second case
        // has index 1 and ends in "-2", the fourth in "-4".
        EXPECT_EQ(repair.movedTo, record() + ".damaged-" + clock->now().toString("yyyyMMdd-HHmmss") +
                                      (&c == cases ? "" : "-" + QString::number(&c - cases + 1)))
            << c.damage;
        // The damaged file is moved, not rewritten, so nothing the repair could not read is lost.
        EXPECT_EQ(fileBytes(repair.movedTo), damaged) << c.damage;
        EXPECT_EQ(repair.fileKeys, c.fileKeys) << c.damage;
        EXPECT_GE(repair.alarmKeys, c.minAlarmKeys) << c.damage;
        EXPECT_LE(repair.alarmKeys, c.maxAlarmKeys) << c.damage;
        EXPECT_EQ(repair.tablesRead, c.tablesRead) << c.damage;
        // Applies to two cases. With a broken leaf, the saved and the unreadable rows must add up
        // to the 300 written; with the emptied file both are 0. Where the limit is 300 the sum is
        // left unchecked.
        if (c.maxAlarmKeys < 300) {
            EXPECT_EQ(repair.alarmKeys + repair.unreadableRows, c.maxAlarmKeys == 0 ? 0 : 300) << c.damage;
        }

        // The repair has to hold for a new process, so the sequence runs again on the saved
        // record.
        restart();
        ASSERT_EQ(startUp(), QString()) << c.damage;
        EXPECT_FALSE(context().databaseDamage().has_value()) << c.damage;
        // Only genuine keys were saved: each saved one is found among them.
        EXPECT_EQ(sentFileNames(context().database(), sampleFileKeys(300)).size(), c.fileKeys) << c.damage;
        // Compared with the repair's own count, since the table gives no exact number for the
        // alarm keys.
        EXPECT_EQ(sentAlarmDates(context().database(), sampleAlarmKeys(300)).size(), repair.alarmKeys) << c.damage;
    }
}

TEST_F(StartUp, WindowsWithoutUserProfileEndsTheStartUp) {
    // Turns on the Windows rules in the test platform, so the case runs on any system.
    platform->windows = true;
    context().prefs().setString(localLogFolderKey, path(QStringLiteral("logs")));
    writeConfig(fullConfigJson());
    EXPECT_TRUE(startUp().contains("USERPROFILE is not set"));
}

TEST_F(StartUp, ConfigurationIsLoggedFromItsValuesNeverItsText) {
    // The entry lists the known keys in a fixed order, with null for those not given, whatever
    // order the file had. Text that cannot be used is described by its size and the error alone.
    // In the third case the raw line feed inside the password is byte 15 of 21, where the syntax
    // error is reported.
    const struct {
        QByteArray json;
        QString logged;  // what the entry shows after "configuration:\n"; empty when the start-up fails
    } cases[] = {
        // The key spelled with an escape is still the password.
        {R"({"\u0070w":"s3cret-pass","id":"u"})",
         R"({"id":"u","pw":"******","officeCode":null,"toSleepThreshold":null,"logsIsAutoScanning":null,)"
         R"("logsAutoScanningMinute":null,"stateInfoIsAutoScanning":null,"stateInfoAutoScanningMinute":null,)"
         R"("cmdInfoInterval":null})"},
        // A key given twice is logged once, as read.
        {R"({"pw":"first-s3cret-pass","pw":"s3cret-pass","id":"u"})", R"({"id":"u","pw":"******",)"},
        {"{\"pw\":\"s3cret-\npass\"}", "(21 bytes, not used: is not valid JSON (syntax error at byte 15))"},
        {R"({"pw":["s3cret-pass"]})", "(22 bytes, not used: is invalid: configuration key \"pw\" must be a text"},
        {R"({"pw":"s3cret-pass","id":1e400123})", "(34 bytes, not used: is not valid JSON (a number out of range))"},
    };
    for (const auto& c : cases) {
        restart();
        context().setPrefs(Preferences::openFile(path(QStringLiteral("prefs.ini"))));
        // Starts each case with no log for the day, so an entry from an earlier case cannot
        // satisfy or spoil the checks.
        QFile::remove(defaultLogFolder() + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + ".log");
        writeConfig(c.json);
        // Whether the start-up succeeds is not checked here; the log and the error only have to
        // keep the password out.
        const QString error = startUp();
        const QString log = todayDefaultLog();
        EXPECT_TRUE(log.contains(QStringLiteral("configuration:\n") + c.logged)) << log.toStdString();
        // Looks for the first part of the password only, because one case splits it with a line
        // feed and the full word would never match there.
        EXPECT_FALSE(log.contains("s3cret")) << c.json.toStdString();
        EXPECT_FALSE(error.contains("s3cret")) << error.toStdString();
        // A rejected number is not repeated in the error either.
        EXPECT_FALSE(error.contains("1e400123")) << error.toStdString();
    }
}

TEST(ConfigurationLog, TextsAreCutToABoundedLength) {
    Configuration config;
    config.id = QString(100'000, QChar('x'));
    config.pw = QString(100'000, QChar('p'));
    const QString logged = configurationLogText(config);
    // Two values of 100000 characters still give a short entry, so a faulty configuration cannot
    // flood the log.
    EXPECT_LT(logged.size(), 600);
    // The first 200 characters are kept, followed by the full length.
    EXPECT_TRUE(logged.contains(QString(200, QChar('x')) + QStringLiteral("...(100000 characters)")));
    // The mask is six stars whatever the length of the password, so not even its length shows.
    EXPECT_TRUE(logged.contains(R"("pw":"******")"));
}

}  // namespace
}  // namespace nocturna::testing
