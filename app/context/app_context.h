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
// the record of sent items. One per run, made by the program's entry and
// handed down; lives on the event-loop thread.
class AppContext {
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // Each accessor throws when its value was never set.
    Preferences& prefs() const;
    const Configuration& configuration() const;
    SQLite::Database& database() const;
    // Whether the preferences are open and the configuration is loaded.
    bool hasPrefs() const { return prefs_ != nullptr; }
    bool hasConfiguration() const { return configuration_.has_value(); }
    // Whether a connection to the record is held.
    bool hasDatabase() const { return database_ != nullptr; }

    void setPrefs(std::unique_ptr<Preferences> prefs);
    void setConfiguration(Configuration config);
    void setDatabase(std::unique_ptr<SQLite::Database> database, QString failure = {});
    // Why the record found at start-up cannot be trusted; while it is set no
    // connection is held and the scans refuse to run.
    const std::optional<QString>& databaseDamage() const { return databaseDamage_; }
    void setDatabaseDamage(QString reason);
    // The packaged configuration file, beside the executable unless the
    // command line named another.
    void setConfigPath(QString path);
    QString configPath() const;
    // How often the record was opened in this run, counting this opening;
    // the start-up's log line numbers each one.
    int countDatabaseOpening() { return ++databaseOpenings_; }

private:
    std::unique_ptr<Preferences> prefs_;
    std::optional<Configuration> configuration_;
    std::unique_ptr<SQLite::Database> database_;
    QString databaseFailure_;
    std::optional<QString> databaseDamage_;
    std::optional<QString> configPath_;
    int databaseOpenings_ = 0;
};

}  // namespace nocturna
