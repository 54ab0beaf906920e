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

    static void setPrefs(std::unique_ptr<Preferences> prefs);
    static void setLocalLogsFolderPath(QString path);
    static void setDefaultConfig(DefaultConfig config);
    static void setDatabase(std::unique_ptr<SQLite::Database> database, QString failure = {});
    // Why the record found at start-up cannot be trusted; while it is set no
    // connection is held and the scans refuse to run.
    static std::optional<QString> databaseDamage();
    static void setDatabaseDamage(QString reason);
    // The packaged configuration file read by the start-up sequence.
    static void setConfigPath(QString path);
    static QString configPath();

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

// The configuration as it is logged: its nine keys once each, as read, in one
// line of JSON, the password masked and every text cut to a bounded length.
QString configurationLogText(const DefaultConfig& config);

}  // namespace nocturna
