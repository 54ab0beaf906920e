/*
 * Checks how arguments become a CommandLine, how its folder options reach the stored preferences,
 * and how the base URL is chosen. Parsing and storing are separate steps: parseCommandLine reports
 * bad options by throwing, and storeFolderOptions then writes the folders that were given. The
 * storing tests first call beforeStartUp, so that no log folder is set when the options are
 * applied. The base URL tests use the fake platform's variables in place of the real environment.
 */
#include "app/startup/command_line.h"
#include "app/context/app_context.h"
#include "app/logs/log_files.h"
#include "app/startup/stored_folders.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>

namespace nocturna::testing {
namespace {

class CommandLineOptions : public TempHome {
protected:
    // As in the program: the command line is read before start-up has named
    // a log folder or loaded the configuration.
    void beforeStartUp() { restart(); }
};

TEST_F(CommandLineOptions, ReadsEveryOptionAndStoresTheFolders) {
    beforeStartUp();
    const QString ownLogs = path(QStringLiteral("own"));
    // Mixes both spellings on purpose: "--config" takes the next argument as its value, while
    // "--base-url=" carries its value after the equals sign.
    const CommandLine line =
        parseCommandLine({"--once", "--config", "/etc/c.json", "--base-url=http://h:1/", "--state-folder", "/s",
                          "--log-folder", "/l", "--local-log-folder", ownLogs});
    EXPECT_TRUE(line.once);
    EXPECT_EQ(line.configFile, QStringLiteral("/etc/c.json"));
    EXPECT_EQ(line.baseUrl, QStringLiteral("http://h:1/"));
    storeFolderOptions(runtime(), line);
    // Stored as the system writes them: with backslashes on Windows.
    EXPECT_EQ(context().prefs().getString(stateFolderKey), QDir::toNativeSeparators(QStringLiteral("/s")));
    EXPECT_EQ(context().prefs().getString(logFolderKey), QDir::toNativeSeparators(QStringLiteral("/l")));
    EXPECT_EQ(context().prefs().getString(localLogFolderKey), QDir::toNativeSeparators(ownLogs));
    // No alarm folder was on the line, so its key must stay absent rather than be stored as an
    // empty text.
    EXPECT_FALSE(context().prefs().getString(alarmFolderKey).has_value());
}

// The settings page's path: the log folder is prepared before it is kept, so
// a folder that cannot hold the log files fails this start and not the next.
TEST_F(CommandLineOptions, TheLocalLogFolderIsPreparedNowAndLoggedOnlyByStartUp) {
    beforeStartUp();
    platform->windows = true;  // the sync file waits for the configuration
    platform->variables[QStringLiteral("USERPROFILE")] = makeFolder(QStringLiteral("profile"));

    // Nothing here creates "gone", so "gone/own" has no parent folder and cannot be prepared. The
    // refusal must leave neither a stored preference nor a log folder in use, or the next start
    // would meet the same bad folder.
    const CommandLine refused = parseCommandLine({"--local-log-folder", path(QStringLiteral("gone/own"))});
    EXPECT_THROW(storeFolderOptions(runtime(), refused), FolderRefused);
    EXPECT_FALSE(context().prefs().getString(localLogFolderKey).has_value());
    EXPECT_FALSE(logs().hasFolder());

    const QString ownLogs = path(QStringLiteral("own"));
    storeFolderOptions(runtime(), parseCommandLine({"--state-folder", "/s", "--local-log-folder", ownLogs}));
    EXPECT_EQ(context().prefs().getString(localLogFolderKey), QDir::toNativeSeparators(ownLogs));
    // Preparing the folder creates the day's log file, named by the fake clock's date. It must
    // exist but be empty, since nothing may be logged before start-up does it.
    const QString dayFile = ownLogs + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + ".log";
    EXPECT_TRUE(QFile::exists(dayFile));
    EXPECT_EQ(readText(dayFile), QString());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("profile/.sensorSyncConfig"))));
}

// The start at sign-in passes it; it says nothing about the rest of the line.
TEST_F(CommandLineOptions, MinimizedIsAFlagOfItsOwn) {
    const struct {
        QStringList arguments;
        bool minimized;
    } cases[] = {
        {{}, false},
        {{"--minimized"}, true},
        {{"--base-url", "http://h:1/", "--minimized"}, true},
        {{"--minimized", "--once"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.minimized, c.minimized);
        EXPECT_EQ(line.once, c.arguments.contains("--once"));
        EXPECT_EQ(line.baseUrl.has_value(), c.arguments.contains("--base-url"));
    }
    // The line break and two spaces before the name pin it to the start of its own line in the
    // help text.
    EXPECT_TRUE(commandLineHelp().contains(QStringLiteral("\n  --minimized ")));
}

TEST_F(CommandLineOptions, BadOptionsAreNamed) {
    // A missing value and an empty one are told apart: "--config" at the end of the line has none,
    // while "--log-folder=" has an empty one.
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--config"}, "option --config needs a value"},
        {{"--base-url", "http://h:1"}, "option --base-url must end with \"/\": http://h:1"},
        {{"--log-folder="}, "option --log-folder needs a non-empty value"},
    };
    for (const auto& c : cases) {
        try {
            parseCommandLine(c.arguments);
            // Reached only when the parser accepts the bad line. The failure does not end the
            // test, so the remaining cases still run.
            ADD_FAILURE() << c.message;
        } catch (const CommandLineError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(CommandLineOptions, BaseUrlComesFromTheOptionThenTheEnvironmentThenTheBuild) {
    EXPECT_EQ(resolveBaseUrl(QStringLiteral("http://a/"), *platform), "http://a/");
    platform->variables[QStringLiteral("NOCTURNA_BASE_URL")] = QStringLiteral("http://env/");
    EXPECT_EQ(resolveBaseUrl(std::nullopt, *platform), "http://env/");
    // Without its closing slash the variable's value is refused with an exception; it is not
    // skipped in favour of the built-in address.
    platform->variables[QStringLiteral("NOCTURNA_BASE_URL")] = QStringLiteral("http://env");
    EXPECT_THROW(resolveBaseUrl(std::nullopt, *platform), std::invalid_argument);
    // With no option and no variable left, the address compiled in through the macro is the last
    // choice.
    platform->variables.clear();
    EXPECT_EQ(resolveBaseUrl(std::nullopt, *platform), QStringLiteral(NOCTURNA_DEFAULT_BASE_URL));
}

}  // namespace
}  // namespace nocturna::testing
