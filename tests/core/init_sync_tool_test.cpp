/*
 * Runs the application's start-up sequence in a temporary home and judges it by its log entries,
 * its error text and the timers it leaves. A test writes config.json and any preferences first,
 * then calls startUp(), which turns a thrown error into text. The sequence goes through the log
 * folder, the configuration, the database and the timers in that order, so the step that fails
 * decides which later results are absent. InitSyncTool is reached through static calls and its
 * state outlives a test, so SetUp clears it each time. A separate table checks the password mask
 * on plain text.
 */
#include "app/tools/init_sync_tool.h"
#include "app/http_tools/http_manager.h"
#include "tests/support/temp_home.h"

#include <QDir>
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
        InitSyncTool::resetForTests();
        InitSyncTool::setPrefs(Preferences::openFile(path(QStringLiteral("prefs.ini"))));
    }
    // Runs the sequence; "" when it succeeded, else the error's message.
    QString startUp() {
        // Only a std::exception becomes text; anything else thrown leaves the function and fails
        // the test.
        try {
            awaitTask(InitSyncTool::getInstance());
            return QString();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    }
    QString defaultLogFolder() const { return platform->support + QStringLiteral("/localLogs"); }
    // The file name comes from the test clock, so a test that moves the clock after the start-up
    // would read another day's file.
    QString todayDefaultLog() const {
        return readText(defaultLogFolder() + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + ".log");
    }
};

TEST_F(StartUp, FirstStartWritesTheThreeEntriesInOrderWithThePasswordMasked) {
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());

    EXPECT_EQ(InitSyncTool::localLogsFolderPath(), defaultLogFolder());
    const QString log = todayDefaultLog();
    // indexOf gives -1 for a missing entry, so the three comparisons below prove both presence and
    // order: once the first position is at least 0, each greater one must have been found too.
    const qsizetype folderEntry =
        log.indexOf("Inti local logs folder...\nlocalLogsFolderPath -> " + defaultLogFolder());
    const qsizetype configEntry = log.indexOf("Application lunched\nto loading configuration...\nconfiguration:\n{");
    // The support path is escaped because a temporary path may hold characters that mean something
    // in a regular expression.
    const qsizetype databaseEntry =
        log.indexOf(QRegularExpression("Inti database...\ndatabase: 1 " +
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
    // Nothing in the test makes this folder, so its existence shows that the start-up created it.
    EXPECT_TRUE(QDir(stored).exists());
}

TEST_F(StartUp, StoredFolderWhosParentIsGoneEndsTheStartUp) {
    // The parent folder "gone" is never made, so the start-up has to refuse a path of which more
    // than the last part is missing.
    InitSyncTool::prefs().setString(localLogFolderKey, path(QStringLiteral("gone/logs")));
    writeConfig(fullConfigJson());
    EXPECT_TRUE(startUp().contains("cannot create the local log folder"));
    // The log folder comes before the configuration, so after this failure no configuration has
    // been loaded, although config.json is valid.
    EXPECT_THROW(InitSyncTool::defaultConfig(), std::logic_error);
}

TEST_F(StartUp, BadConfigurationsEndTheStartUpAfterTheirMaskedEntry) {
    // The cases fail at different depths: text that does not parse, 3.0 where a whole number is
    // wanted, an array as the top level, and a password of the wrong type. In the last one the
    // message names the type found and not the value, which would give the password away.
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
        // Clearing the tool keeps one case's state out of the next. The log file is not cleared,
        // so the four cases add up in it.
        InitSyncTool::resetForTests();
        InitSyncTool::setPrefs(Preferences::openFile(path(QStringLiteral("prefs.ini"))));
        writeConfig(c.json);
        const QString error = startUp();
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        EXPECT_TRUE(error.contains(path(QStringLiteral("config.json")))) << error.toStdString();
        EXPECT_FALSE(error.contains("s3cret-pass"));
    }
    // One configuration entry per case shows that the text is logged before it is parsed and
    // checked; the database entry never appears because the error ends the sequence first.
    EXPECT_EQ(todayDefaultLog().count("configuration:\n"), 4);
    EXPECT_FALSE(todayDefaultLog().contains("s3cret-pass"));
    EXPECT_FALSE(todayDefaultLog().contains("Inti database"));
}

TEST_F(StartUp, MissingPeriodWithItsFlagOnEndsTheStartUpAfterTheDatabaseEntry) {
    writeConfig(R"({"logsIsAutoScanning":true,"stateInfoIsAutoScanning":false})");
    // The period is checked only when the timers are set up, after the database has opened, so the
    // log already reports success when the error comes. No timer is left behind, not even the disk
    // space one, which needs no flag.
    EXPECT_TRUE(startUp().contains("\"logsAutoScanningMinute\""));
    EXPECT_TRUE(todayDefaultLog().contains("Init Succeed!"));
    EXPECT_EQ(InitSyncTool::alarmAndLogsTimer(), nullptr);
    EXPECT_EQ(InitSyncTool::diskSpaceTimer(), nullptr);
}

TEST_F(StartUp, TimersFollowTheirFlagsAndPeriods) {
    writeConfig(R"({"logsIsAutoScanning":true,"logsAutoScanningMinute":5,"stateInfoIsAutoScanning":false})");
    ASSERT_EQ(startUp(), QString());
    ASSERT_NE(InitSyncTool::alarmAndLogsTimer(), nullptr);
    // QTimer counts in milliseconds, so the 5 minutes of the configuration become 300000.
    EXPECT_EQ(InitSyncTool::alarmAndLogsTimer()->interval(), 5 * 60 * 1000);
    EXPECT_TRUE(InitSyncTool::alarmAndLogsTimer()->isActive());
    EXPECT_EQ(InitSyncTool::stateInfoTimer(), nullptr);
    // The configuration above has no entry for the disk space timer; it runs hourly, at 3600000
    // ms, whatever the flags say.
    EXPECT_EQ(InitSyncTool::diskSpaceTimer()->interval(), 60 * 60 * 1000);
}

TEST_F(StartUp, TicksWithoutALoginTokenOnlyLogThatTheyJumped) {
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    // The ticks are called directly, so the test need not wait minutes for a timer to fire.
    InitSyncTool::alarmAndLogsTick();
    InitSyncTool::stateInfoTick();
    const QString log = todayDefaultLog();
    EXPECT_TRUE(log.contains("AUTO_PROCESS_INFO\n" + QString(46, '-') +
                             "\nautomatically Alarm And Logs scanning begin\nNo Token!!! Jumped\n"));
    EXPECT_TRUE(log.contains("\nautomatically StateFolder scanning begin\nNo Token!!! Jumped\n"));
}

TEST_F(StartUp, UnopenableDatabaseIsLoggedAsFailedAndStartUpGoesOn) {
    // A folder in the place of the database file makes SQLite fail to open it, without depending
    // on file permissions.
    QDir().mkpath(platform->support + QStringLiteral("/nocturna.db"));
    writeConfig(fullConfigJson());
    ASSERT_EQ(startUp(), QString());
    const QString errors = readText(defaultLogFolder() + '/' + clock->now().toString("yyyy-MM-dd") + "-error.log");
    EXPECT_TRUE(errors.contains("CONFIGURATION_ERROR\n" + QString(46, '-') + "\nInti database...\nInit Failed!\n"));
    EXPECT_EQ(toast->textList().size(), 1);
    EXPECT_TRUE(toast->textList().value(0).startsWith("openDatabase error\n"));
    EXPECT_THROW(InitSyncTool::database(), std::runtime_error);
    // A timer exists, so the sequence went on past the failed database to its last step; only a
    // later use of the database throws.
    EXPECT_NE(InitSyncTool::diskSpaceTimer(), nullptr);
}

TEST_F(StartUp, WindowsWithoutUserProfileEndsTheStartUp) {
    platform->windows = true;
    // Even with a log folder stored, a start-up on Windows needs the variable.
    InitSyncTool::prefs().setString(localLogFolderKey, path(QStringLiteral("logs")));
    writeConfig(fullConfigJson());
    EXPECT_TRUE(startUp().contains("USERPROFILE is not set"));
}

TEST(ConfigMask, MasksThePasswordInAnyText) {
    // The rows cover an escaped quote, which must not end the value early and leave "cret"
    // readable; spaces round the colon, which are kept; a number, which becomes a quoted mask; a
    // value with no closing quote, masked up to the line break; and a longer key that merely
    // begins with the same letter, left alone.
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
