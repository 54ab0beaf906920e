/*
 * Checks how a folder chosen by the user is stored and what happens when that fails. An input
 * folder goes into the preferences first and then into the sync configuration file; the local log
 * folder goes into the preferences and takes effect at once. The two steps weigh differently: if
 * the preferences cannot keep the value the change is refused with FolderRefused, while a sync
 * file that cannot be written is tolerated.
 */
#include "app/startup/stored_folders.h"
#include "app/context/app_context.h"
#include "app/logs/log_files.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>

namespace nocturna::testing {
namespace {

class FolderSettings : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // The configuration has to be loaded before a folder is stored, since the sync file
        // carries values from it, such as "pw", beside the folders.
        context().setConfiguration(Configuration::fromJson(nlohmann::ordered_json::parse(fullConfigJson())));
    }
    // Windows rules, so that the sync configuration file is written.
    QString useWindowsProfile() {
        // Both settings are needed: the Windows flag, and USERPROFILE as the folder for the file.
        // The path is only returned, so its existence later shows that the code under test wrote
        // it.
        platform->windows = true;
        platform->variables[QStringLiteral("USERPROFILE")] = makeFolder(QStringLiteral("profile"));
        return path(QStringLiteral("profile/.sensorSyncConfig"));
    }
    // A store whose file cannot be written: its folder is a plain file.
    void useUnwritableStore() {
        // With a plain file at "blocker", the path blocker/prefs.ini can never be created. This
        // works without changing file permissions.
        writeFile(QStringLiteral("blocker"), "not a folder");
        context().setPrefs(Preferences::openFile(path(QStringLiteral("blocker/prefs.ini"))));
    }
    // Uses the clock of the test, so the name fits the day the log files are written for.
    QString dayFile(const QString& folder) const {
        return folder + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
    }
};

TEST_F(FolderSettings, AnInputFolderIsStoredThenWrittenToTheSyncFile) {
    const QString syncFile = useWindowsProfile();
    const struct {
        QString key;
        QString syncKey;
    } rows[] = {
        {stateFolderKey, QStringLiteral("stateFolder")},
        {alarmFolderKey, QStringLiteral("alarmFolder")},
        {logFolderKey, QStringLiteral("logFolder")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        const QString folder = QStringLiteral("C:\\sensor\\") + row.syncKey;
        storeInputFolder(runtime(), row.key, folder);
        EXPECT_EQ(context().prefs().getString(row.key), folder);
        // The file is read anew for each row, so every step shows that the folder just stored
        // arrived and that the password was kept.
        const auto written = nlohmann::ordered_json::parse(readText(syncFile).toStdString());
        EXPECT_EQ(written[row.syncKey.toStdString()], folder.toStdString());
        EXPECT_EQ(written["pw"], "s3cret-pass");
    }
}

TEST_F(FolderSettings, AnInputFolderTheStoreCannotKeepIsRefusedAndNothingChanges) {
    const QString syncFile = useWindowsProfile();
    useUnwritableStore();
    // Catches by hand because the message is checked as well: it has to name the folder that was
    // refused.
    try {
        storeInputFolder(runtime(), stateFolderKey, QStringLiteral("C:\\state"));
        ADD_FAILURE() << "the folder was taken";
    } catch (const FolderRefused& refusal) {
        EXPECT_TRUE(QString::fromUtf8(refusal.what()).contains(QStringLiteral("C:\\state"))) << refusal.what();
    }
    // The refused value must not linger in memory, and the sync file must not be written when the
    // first step fails.
    EXPECT_FALSE(context().prefs().getString(stateFolderKey).has_value());
    EXPECT_FALSE(QFile::exists(syncFile));
}

TEST_F(FolderSettings, AFailingSyncFileKeepsTheStoredFolder) {
    platform->windows = true;  // without USERPROFILE the sync file cannot be written
    EXPECT_NO_THROW(storeInputFolder(runtime(), logFolderKey, QStringLiteral("C:\\logs")));
    EXPECT_EQ(context().prefs().getString(logFolderKey), QStringLiteral("C:\\logs"));
}

TEST_F(FolderSettings, ANewLogFolderIsTakenAtOnceCreatedAndLoggedThereLeavingTheSyncFileAlone) {
    const QString syncFile = useWindowsProfile();
    const QString folder = path(QStringLiteral("newLogs"));
    changeLocalLogFolder(runtime(), folder);
    EXPECT_EQ(logs().folder(), folder);
    EXPECT_EQ(context().prefs().getString(localLogFolderKey), folder);
    // The first line about the change already goes to the new folder, so the switch happens before
    // it is logged.
    EXPECT_TRUE(readText(dayFile(folder))
                    .contains(QStringLiteral("Inti local logs folder...\nlocalLogsFolderPath -> ") + folder + '\n'));
    // The day file of the former folder holds nothing about the change.
    EXPECT_EQ(readText(dayFile(logFolder())), QString());
    EXPECT_FALSE(QFile::exists(syncFile));
}

TEST_F(FolderSettings, ALogFolderThatCannotBeTakenIsRefusedAndThePreviousOneComesBack) {
    writeFile(QStringLiteral("plainFile"), "x");
    const QString missingParent = path(QStringLiteral("gone/parent/logs"));
    const struct {
        const char* name;
        std::optional<QString> stored;  // the preference before the change
        QString refused;
        bool unwritableStore;
    } cases[] = {
        {"parent missing, nothing stored before", std::nullopt, missingParent, false},
        {"parent missing, a folder stored before", logFolder(), missingParent, false},
        {"a plain file", std::nullopt, path(QStringLiteral("plainFile")), false},
        {"a store that cannot be written", std::nullopt, path(QStringLiteral("fine")), true},
    };
    int store = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own preferences file, prefs-1.ini to prefs-4.ini. Otherwise a folder
        // stored by one case would still be there in the next.
        context().setPrefs(Preferences::openFile(path(QStringLiteral("prefs-%1.ini").arg(++store))));
        if (c.stored) {
            context().prefs().setString(localLogFolderKey, *c.stored);
        }
        if (c.unwritableStore) {
            useUnwritableStore();
        }
        EXPECT_THROW(changeLocalLogFolder(runtime(), c.refused), FolderRefused);
        // The logs must be back in the former folder, and the preference as before: the old value
        // if there was one, and no value at all rather than an empty one if there was none.
        EXPECT_EQ(logs().folder(), logFolder());
        EXPECT_EQ(context().prefs().getString(localLogFolderKey), c.stored);
    }
    EXPECT_FALSE(QDir(path(QStringLiteral("gone"))).exists());
    // This folder could have been created, and only storing it failed. Nothing of it may remain
    // after the refusal.
    EXPECT_FALSE(QDir(path(QStringLiteral("fine"))).exists());
}

}  // namespace
}  // namespace nocturna::testing
