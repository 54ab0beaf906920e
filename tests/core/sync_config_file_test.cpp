/*
 * Checks what writeSyncConfigFile leaves in the user's profile folder: the exact JSON text, the
 * file's permissions, a rewrite after a folder was chosen, and the cases that write nothing or
 * throw. The fixture points a faked platform at a temporary home and loads a configuration, so a
 * test calls the writer and then looks at the file.
 */
#include "app/startup/sync_config_file.h"
#include "app/context/app_context.h"
#include "tests/support/temp_home.h"

#include <QFile>

namespace nocturna::testing {
namespace {

class SyncFile : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // The writer leaves no file while this flag is false, so without it the other tests would
        // have nothing to read.
        platform->windows = true;
        platform->variables[QStringLiteral("USERPROFILE")] = makeFolder(QStringLiteral("profile"));
        // Two scan settings, stateInfoAutoScanningMinute and cmdInfoInterval, are absent here, and
        // the first test expects them in the file as null rather than dropped.
        context().setConfiguration(Configuration::fromJson(nlohmann::ordered_json::parse(
            R"({"id":"u","pw":"p","officeCode":"O","toSleepThreshold":3,"logsIsAutoScanning":true,)"
            R"("logsAutoScanningMinute":5,"stateInfoIsAutoScanning":false})")));
    }
    QString syncFile() const { return path(QStringLiteral("profile/.sensorSyncConfig")); }
};

TEST_F(SyncFile, HoldsTheTwelveKeysInOrderWithEmptyFolders) {
    writeSyncConfigFile(context(), *platform);
    EXPECT_EQ(readText(syncFile()),
              R"({"id":"u","pw":"p","officeCode":"O","toSleepThreshold":3,"logsIsAutoScanning":true,)"
              R"("logsAutoScanningMinute":5,"stateInfoIsAutoScanning":false,"stateInfoAutoScanningMinute":null,)"
              R"("cmdInfoInterval":null,"stateFolder":"","alarmFolder":"","logFolder":""})");
}

TEST_F(SyncFile, OnlyItsOwnerMayReadIt) {
    // This asks the real host, not the faked platform, because the permissions come from the real
    // file system.
    if (SystemPlatform().isWindows()) {
        GTEST_SKIP() << "Qt shows a Windows file's access list as its read-only flag alone: every file reads as "
                        "open to all";
    }
    writeSyncConfigFile(context(), *platform);
    // On Unix, Qt reports the owner's rights a second time as the current user's, hence both
    // pairs. The exact comparison also rules out group and other rights.
    EXPECT_EQ(QFile::permissions(syncFile()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(SyncFile, RewritesWithChosenFoldersEscapingBackslashes) {
    writeSyncConfigFile(context(), *platform);
    context().prefs().setString(logFolderKey, QStringLiteral("C:\\Sensor\\Logs"));
    writeSyncConfigFile(context(), *platform);
    EXPECT_TRUE(readText(syncFile()).endsWith(R"("stateFolder":"","alarmFolder":"","logFolder":"C:\\Sensor\\Logs"})"));
}

TEST_F(SyncFile, NothingOffWindowsAndAnErrorWithoutUserProfile) {
    platform->windows = false;
    writeSyncConfigFile(context(), *platform);
    EXPECT_FALSE(QFile::exists(syncFile()));
    platform->windows = true;
    platform->variables.clear();
    EXPECT_THROW(writeSyncConfigFile(context(), *platform), std::runtime_error);
}

}  // namespace
}  // namespace nocturna::testing
