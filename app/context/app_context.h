#pragma once

#include "app/config/configuration.h"
#include "app/config/preferences.h"

#include <QString>

#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

namespace nocturna {

// What the start-up sets up and the passes, the record and the pages read:
// the user's preferences, the packaged configuration and the connection to
// the record of sent items. Lives on the event-loop thread and is never
// released before the process ends.
class AppContext {
public:
    // Each accessor throws when its value was never set.
    static Preferences& prefs();
    static const Configuration& configuration();
    static SQLite::Database& database();
    // Whether the preferences are open and the configuration is loaded.
    static bool hasPrefs();
    static bool hasConfiguration();
    // Whether a connection to the record is held.
    static bool hasDatabase();

    static void setPrefs(std::unique_ptr<Preferences> prefs);
    static void setConfiguration(Configuration config);
    static void setDatabase(std::unique_ptr<SQLite::Database> database, QString failure = {});
    // Why the record found at start-up cannot be trusted; while it is set no
    // connection is held and the scans refuse to run.
    static std::optional<QString> databaseDamage();
    static void setDatabaseDamage(QString reason);
    // The packaged configuration file, beside the executable unless the
    // command line named another.
    static void setConfigPath(QString path);
    static QString configPath();
    // How often the record was opened in this run, counting this opening;
    // the start-up's log line numbers each one.
    static int countDatabaseOpening();

    // Drops every value so a test can start afresh.
    static void resetForTests();
};

}  // namespace nocturna
