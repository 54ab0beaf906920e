#pragma once

#include "app/tools/default_config.h"
#include "app/tools/preferences.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QTimer;

namespace SQLite {
class Database;
}

namespace nocturna {

// A start-up step that failed; its message says which step and why.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The process-wide state and the start-up sequence. Everything here lives on
// the event-loop thread and is never released before the process ends.
class InitSyncTool {
public:
    // Each accessor throws when its value was never set.
    static Preferences& prefs();
    static QString localLogsFolderPath();
    static const DefaultConfig& defaultConfig();
    static SQLite::Database& database();
    // Whether the local log folder is named yet, and the configuration loaded.
    static bool hasLocalLogsFolderPath();
    static bool hasDefaultConfig();

    static void setPrefs(std::unique_ptr<Preferences> prefs);
    // Nothing: no folder receives log files (yet).
    static void setLocalLogsFolderPath(std::optional<QString> path);
    static void setDefaultConfig(DefaultConfig config);
    static void setDatabase(std::unique_ptr<SQLite::Database> database, QString failure = {});
    // The packaged configuration file read by the start-up sequence.
    static void setConfigPath(QString path);
    static QString configPath();

    // The start-up sequence: preferences, local log folder, configuration,
    // sync file, database, timers. Throws StartupError when a step fails.
    static QCoro::Task<> getInstance();
    // Chooses, creates and tidies the local log folder, then logs it.
    static QCoro::Task<> intiLocalLosFolder();
    // The same, done at once, so that a change of folder can be undone when
    // it throws.
    static void chooseLocalLogsFolder();
    // Creates the folder named by localLogsFolderPath when it is missing (its
    // last level only) and prepares its log files, without an entry. Throws
    // StartupError.
    static void prepareLocalLogsFolder();

    // Timer ticks, reachable without waiting for the timers.
    static void alarmAndLogsTick();
    static void stateInfoTick();
    static void diskSpaceTick();

    static QTimer* alarmAndLogsTimer();
    static QTimer* stateInfoTimer();
    static QTimer* diskSpaceTimer();

    // Drops every value and timer so a test can start the sequence afresh.
    static void resetForTests();

private:
    static QCoro::Task<> intiDBSelf();
    static DefaultConfig loadConfiguration();
    static void armTimers();
};

// The configuration text with the value of "pw" masked, whether or not the
// text is valid JSON.
QString maskPasswordInConfigText(const QString& text);

}  // namespace nocturna
