#include "app/tools/init_sync_tool.h"
#include "app/http_tools/http_manager.h"
#include "app/tools/db_tool.h"
#include "app/tools/record_file.h"
#include "app/tools/record_repair.h"
#include "tests/support/record_fixtures.h"
#include "tests/support/temp_home.h"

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
        InitSyncTool::resetForTests();
        InitSyncTool::setPrefs(Preferences::openFile(path(QStringLiteral("prefs.ini"))));
    }
    // Runs the sequence; "" when it succeeded, else the error's message.
    QString startUp() {
        try {
            awaitTask(InitSyncTool::getInstance());
            return QString();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    }
    QString defaultLogFolder() const { return platform->support + QStringLiteral("/localLogs"); }
    QString record() const { return platform->support + QStringLiteral("/nocturna.db"); }
    // Forgets the process state as a new process would, keeping the files.
    void restart() {
        InitSyncTool::resetForTests();
        InitSyncTool::setPrefs(Preferences::openFile(path(QStringLiteral("prefs.ini"))));
        writeConfig(fullConfigJson());
    }
    QString todayDefaultLog() const {
        return readText(defaultLogFolder() + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + ".log");
    }
};

TEST_F(StartUp, FirstStartWritesTheThreeEntriesInOrderWithThePasswordMasked) {
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());

    EXPECT_EQ(InitSyncTool::localLogsFolderPath(), defaultLogFolder());
    const QString log = todayDefaultLog();
    const qsizetype folderEntry =
        log.indexOf("Inti local logs folder...\nlocalLogsFolderPath -> " + defaultLogFolder());
    const qsizetype configEntry = log.indexOf("Application lunched\nto loading configuration...\nconfiguration:\n{");
    const qsizetype databaseEntry =
        log.indexOf(QRegularExpression("Inti database...\ndatabase: \\d+ " +
                                       QRegularExpression::escape(platform->support) + "/nocturna.db\nInit Succeed!"));
    EXPECT_GE(folderEntry, 0);
    EXPECT_GT(configEntry, folderEntry);
    EXPECT_GT(databaseEntry, configEntry);
    EXPECT_FALSE(log.contains("s3cret-pass"));
    EXPECT_TRUE(log.contains(R"("pw":"******")"));
    EXPECT_EQ(InitSyncTool::defaultConfig().officeCode, QStringLiteral("OF001"));
}

TEST_F(StartUp, StoredLocalLogFolderIsUsedAsStored) {
    const QString stored = path(QStringLiteral("chosen"));
    InitSyncTool::prefs().setString(localLogFolderKey, stored);
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    EXPECT_EQ(InitSyncTool::localLogsFolderPath(), stored);
    EXPECT_TRUE(QDir(stored).exists());
}

TEST_F(StartUp, StoredFolderWhosParentIsGoneEndsTheStartUp) {
    InitSyncTool::prefs().setString(localLogFolderKey, path(QStringLiteral("gone/logs")));
    writeConfig(fullConfigJson());
    EXPECT_TRUE(startUp().contains("cannot create the local log folder"));
    EXPECT_THROW(InitSyncTool::defaultConfig(), std::logic_error);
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
        InitSyncTool::resetForTests();
        InitSyncTool::setPrefs(Preferences::openFile(path(QStringLiteral("prefs.ini"))));
        writeConfig(c.json);
        const QString error = startUp();
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        EXPECT_TRUE(error.contains(path(QStringLiteral("config.json")))) << error.toStdString();
        EXPECT_FALSE(error.contains("s3cret-pass"));
    }
    EXPECT_EQ(todayDefaultLog().count("configuration:\n"), 4);
    EXPECT_FALSE(todayDefaultLog().contains("s3cret-pass"));
    EXPECT_FALSE(todayDefaultLog().contains("Inti database"));
}

TEST_F(StartUp, MissingPeriodWithItsFlagOnEndsTheStartUpAfterTheDatabaseEntry) {
    writeConfig(R"({"logsIsAutoScanning":true,"stateInfoIsAutoScanning":false})");
    EXPECT_TRUE(startUp().contains("\"logsAutoScanningMinute\""));
    EXPECT_TRUE(todayDefaultLog().contains("Init Succeed!"));
    EXPECT_EQ(InitSyncTool::alarmAndLogsTimer(), nullptr);
    EXPECT_EQ(InitSyncTool::diskSpaceTimer(), nullptr);
}

TEST_F(StartUp, TimersFollowTheirFlagsAndPeriods) {
    writeConfig(R"({"logsIsAutoScanning":true,"logsAutoScanningMinute":5,"stateInfoIsAutoScanning":false})");
    ASSERT_EQ(startUp(), QString());
    ASSERT_NE(InitSyncTool::alarmAndLogsTimer(), nullptr);
    EXPECT_EQ(InitSyncTool::alarmAndLogsTimer()->interval(), 5 * 60 * 1000);
    EXPECT_TRUE(InitSyncTool::alarmAndLogsTimer()->isActive());
    EXPECT_EQ(InitSyncTool::stateInfoTimer(), nullptr);
    EXPECT_EQ(InitSyncTool::diskSpaceTimer()->interval(), 60 * 60 * 1000);
}

TEST_F(StartUp, TicksWithoutALoginTokenOnlyLogThatTheyJumped) {
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    InitSyncTool::alarmAndLogsTick();
    InitSyncTool::stateInfoTick();
    const QString log = todayDefaultLog();
    EXPECT_TRUE(log.contains("AUTO_PROCESS_INFO\n" + QString(46, '-') +
                             "\nautomatically Alarm And Logs scanning begin\nNo Token!!! Jumped\n"));
    EXPECT_TRUE(log.contains("\nautomatically StateFolder scanning begin\nNo Token!!! Jumped\n"));
}

TEST_F(StartUp, UnopenableDatabaseIsLoggedWithItsReasonAndStartUpGoesOn) {
    QDir().mkpath(platform->support + QStringLiteral("/nocturna.db"));
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    const QString errors = readText(defaultLogFolder() + '/' + clock->now().toString("yyyy-MM-dd") + "-error.log");
    EXPECT_TRUE(
        errors.contains("CONFIGURATION_ERROR\n" + QString(46, '-') +
                        "\nInti database...\nopenDatabase error:\nunable to open database file\nInit Failed!\n"))
        << errors.toStdString();
    EXPECT_EQ(toast->textList().size(), 1);
    EXPECT_TRUE(toast->textList().value(0).startsWith("openDatabase error\n"));
    EXPECT_THROW(InitSyncTool::database(), std::runtime_error);
    EXPECT_NE(InitSyncTool::diskSpaceTimer(), nullptr);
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
        markRecordTablesCreated(record());
        c.make();
        const bool existed = QFile::exists(record());
        const QByteArray damaged = fileBytes(record());

        ASSERT_EQ(startUp(), QString()) << c.damage;
        const std::optional<QString> damage = InitSyncTool::databaseDamage();
        if (!damage) {
            ADD_FAILURE() << "not found damaged: " << c.damage;
            continue;
        }
        EXPECT_TRUE(damage->startsWith("the record " + record() + " is damaged (")) << damage->toStdString();
        EXPECT_THROW(InitSyncTool::database(), std::runtime_error) << c.damage;
        EXPECT_EQ(QFile::exists(record()), existed) << c.damage;
        EXPECT_EQ(fileBytes(record()), damaged) << c.damage;
    }
    EXPECT_FALSE(todayDefaultLog().contains("Init Succeed!"));
    const QString errors = readText(defaultLogFolder() + '/' + clock->now().toString("yyyy-MM-dd") + "-error.log");
    EXPECT_EQ(errors.count("\nInti database...\ndatabase damaged:\nthe record " + record() + " is damaged ("),
              std::size(cases));
}

TEST_F(StartUp, AnEmptyFileBeforeTheTablesEverExistedIsAFirstStart) {
    writeFile(record(), QByteArray());
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    EXPECT_FALSE(InitSyncTool::databaseDamage().has_value());
    EXPECT_TRUE(recordTablesExpected(record()));
    restart();
    ASSERT_EQ(startUp(), QString());
    EXPECT_FALSE(InitSyncTool::databaseDamage().has_value());
    EXPECT_EQ(todayDefaultLog().count("Init Succeed!"), 2);
}

TEST_F(StartUp, RepairSavesTheReadableKeysAndTheNextStartIsClean) {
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
        writeRecord(record(), sampleFileKeys(300), sampleAlarmKeys(300));
        markRecordTablesCreated(record());
        c.make();
        const QByteArray damaged = fileBytes(record());
        ASSERT_EQ(startUp(), QString()) << c.damage;
        EXPECT_TRUE(InitSyncTool::databaseDamage().has_value()) << c.damage;

        const RecordRepair repair = awaitTask(repairRecord(record()));
        EXPECT_EQ(repair.movedTo, record() + ".damaged-" + clock->now().toString("yyyyMMdd-HHmmss") +
                                      (&c == cases ? "" : "-" + QString::number(&c - cases + 1)))
            << c.damage;
        EXPECT_EQ(fileBytes(repair.movedTo), damaged) << c.damage;
        EXPECT_EQ(repair.fileKeys, c.fileKeys) << c.damage;
        EXPECT_GE(repair.alarmKeys, c.minAlarmKeys) << c.damage;
        EXPECT_LE(repair.alarmKeys, c.maxAlarmKeys) << c.damage;
        EXPECT_EQ(repair.tablesRead, c.tablesRead) << c.damage;
        if (c.maxAlarmKeys < 300) {
            EXPECT_EQ(repair.alarmKeys + repair.unreadableRows, c.maxAlarmKeys == 0 ? 0 : 300) << c.damage;
        }

        restart();
        ASSERT_EQ(startUp(), QString()) << c.damage;
        EXPECT_FALSE(InitSyncTool::databaseDamage().has_value()) << c.damage;
        // Only genuine keys were saved: each saved one is found among them.
        EXPECT_EQ(awaitTask(checkFileNames(sampleFileKeys(300))).size(), c.fileKeys) << c.damage;
        EXPECT_EQ(awaitTask(checkAlarmDates(sampleAlarmKeys(300))).size(), repair.alarmKeys) << c.damage;
    }
}

TEST_F(StartUp, WindowsWithoutUserProfileEndsTheStartUp) {
    platform->windows = true;
    InitSyncTool::prefs().setString(localLogFolderKey, path(QStringLiteral("logs")));
    writeConfig(fullConfigJson());
    EXPECT_TRUE(startUp().contains("USERPROFILE is not set"));
}

TEST(ConfigMask, MasksThePasswordInAnyText) {
    const struct {
        QString text;
        QString masked;
    } cases[] = {
        {R"({"id":"a","pw":"se\"cret","x":1})", R"({"id":"a","pw":"******","x":1})"},
        {"{\n  \"pw\" : \"secret\"\n}", "{\n  \"pw\" : \"******\"\n}"},
        {R"({"pw":12345})", R"({"pw":"******"})"},
        {"{\"pw\":\"unterminated secret\n\"id\":\"a\"}", "{\"pw\":\"******\"\n\"id\":\"a\"}"},
        {R"({"password":"kept"})", R"({"password":"kept"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskPasswordInConfigText(c.text), c.masked);
    }
}

}  // namespace
}  // namespace nocturna::testing
