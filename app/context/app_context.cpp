#include "app/context/app_context.h"

#include <QCoreApplication>

#include <SQLiteCpp/SQLiteCpp.h>

#include <stdexcept>
#include <string>

namespace nocturna {
namespace {

struct State {
    std::unique_ptr<Preferences> prefs;
    std::optional<Configuration> configuration;
    std::unique_ptr<SQLite::Database> database;
    QString databaseFailure;
    std::optional<QString> databaseDamage;
    std::optional<QString> configPath;
    int databaseOpenings = 0;
};

State& state() {
    static State instance;
    return instance;
}

[[noreturn]] void notSet(const char* what) {
    throw std::logic_error(std::string(what) + " is read before the start-up sequence set it");
}

}  // namespace

Preferences& AppContext::prefs() {
    if (!state().prefs) notSet("the preference store");
    return *state().prefs;
}

const Configuration& AppContext::configuration() {
    if (!state().configuration) notSet("the configuration");
    return *state().configuration;
}

SQLite::Database& AppContext::database() {
    if (!state().database) {
        const QString reason =
            state().databaseFailure.isEmpty() ? QStringLiteral("it was never opened") : state().databaseFailure;
        throw std::runtime_error("the processed-item database is not open: " + reason.toStdString());
    }
    return *state().database;
}

bool AppContext::hasPrefs() { return state().prefs != nullptr; }
bool AppContext::hasConfiguration() { return state().configuration.has_value(); }
bool AppContext::hasDatabase() { return state().database != nullptr; }

void AppContext::setPrefs(std::unique_ptr<Preferences> prefs) { state().prefs = std::move(prefs); }
void AppContext::setConfiguration(Configuration config) { state().configuration = std::move(config); }

void AppContext::setDatabase(std::unique_ptr<SQLite::Database> database, QString failure) {
    state().database = std::move(database);
    state().databaseFailure = std::move(failure);
}

std::optional<QString> AppContext::databaseDamage() { return state().databaseDamage; }

void AppContext::setDatabaseDamage(QString reason) {
    setDatabase(nullptr, reason);
    state().databaseDamage = std::move(reason);
}

void AppContext::setConfigPath(QString path) { state().configPath = std::move(path); }

QString AppContext::configPath() {
    if (state().configPath) {
        return *state().configPath;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/config/config.json");
}

int AppContext::countDatabaseOpening() { return ++state().databaseOpenings; }

void AppContext::resetForTests() { state() = State{}; }

}  // namespace nocturna
