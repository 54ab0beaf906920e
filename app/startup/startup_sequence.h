#pragma once

#include "app/cloud/login_renewal.h"
#include "app/config/configuration.h"
#include "app/config/preferences.h"
#include "app/startup/startup_error.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QTimer;

namespace SQLite {
class Database;
}

namespace nocturna {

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
    // Whether a connection to the record is held.
    static bool hasDatabase();

    static void setPrefs(std::unique_ptr<Preferences> prefs);
    // Nothing: no folder receives log files (yet).
    static void setLocalLogsFolderPath(std::optional<QString> path);
    static void setDefaultConfig(DefaultConfig config);
    static void setDatabase(std::unique_ptr<SQLite::Database> database, QString failure = {});
    // Why the record found at start-up cannot be trusted; while it is set no
    // connection is held and the scans refuse to run.
    static std::optional<QString> databaseDamage();
    static void setDatabaseDamage(QString reason);
    // The packaged configuration file read by the start-up sequence.
    static void setConfigPath(QString path);
    static QString configPath();
    // The id and password for a login, read afresh from the configuration
    // file so that a password the integrator corrected is used without a
    // restart; the values read at start when the file cannot be used now
    // (said in the log). Throws when neither holds them.
    static LoginCredentials loginCredentials();

    // Whether the start-up arms the periodic timers. A single run (--once)
    // arms none: a timer's cycle could otherwise take the run's place and
    // still be uploading when the process ends.
    enum class Scheduling { periodic, once };

    // The start-up sequence: preferences, local log folder, configuration,
    // sync file, database, timers (the disk-space check runs once either
    // way). Throws StartupError when a step fails.
    static QCoro::Task<> getInstance(Scheduling scheduling = Scheduling::periodic);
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
    // The parameters of the last state-info pass that succeeded, from the record.
    static void loadKeptParameters();
    static void armTimers(Scheduling scheduling);
};

}  // namespace nocturna
