/*
 * Holds the objects the start-up creates and hands out references to them, throwing when one is
 * missing. Missing preferences or configuration count as a mistake in the program (logic_error). A
 * missing database is a run-time condition, so its error carries the reason stored along with the
 * empty connection.
 */
#include "app/context/app_context.h"

#include <QCoreApplication>

#include <SQLiteCpp/SQLiteCpp.h>

#include <stdexcept>
#include <string>

namespace nocturna {
namespace {

[[noreturn]] void notSet(const char* what) {
    throw std::logic_error(std::string(what) + " is read before the start-up sequence set it");
}

}  // namespace

AppContext::AppContext() = default;
// Needs the complete SQLite::Database, which the header only forward-declares.
AppContext::~AppContext() = default;

Preferences& AppContext::prefs() const {
    if (!prefs_) notSet("the preference store");
    return *prefs_;
}

const Configuration& AppContext::configuration() const {
    if (!configuration_) notSet("the configuration");
    return *configuration_;
}

SQLite::Database& AppContext::database() const {
    if (!database_) {
        const QString reason = databaseFailure_.isEmpty() ? QStringLiteral("it was never opened") : databaseFailure_;
        throw std::runtime_error("the processed-item database is not open: " + reason.toStdString());
    }
    return *database_;
}

void AppContext::setPrefs(std::unique_ptr<Preferences> prefs) { prefs_ = std::move(prefs); }
void AppContext::setConfiguration(Configuration config) { configuration_ = std::move(config); }

void AppContext::setDatabase(std::unique_ptr<SQLite::Database> database, QString failure) {
    // Connection and reason are replaced together, so an opening that passes no failure text also
    // clears the reason of an earlier one.
    database_ = std::move(database);
    databaseFailure_ = std::move(failure);
}

void AppContext::setDatabaseDamage(QString reason) {
    // Drops any connection held. The reason is copied here because the next line moves from it.
    setDatabase(nullptr, reason);
    databaseDamage_ = std::move(reason);
}

void AppContext::setConfigPath(QString path) { configPath_ = std::move(path); }

QString AppContext::configPath() const {
    if (configPath_) {
        return *configPath_;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/config/config.json");
}

}  // namespace nocturna
