#include "app/startup/startup_sequence.h"

#include "app/cloud/cloud_client.h"
#include "app/platform/seams.h"
#include "app/config/configuration_file.h"
#include "app/record/sent_keys.h"
#include "app/logs/failure_log.h"
#include "app/scan/scan_cycle.h"
#include "app/logs/log_files.h"
#include "app/record/kept_parameters.h"
#include "app/record/record_file.h"
#include "app/scan/known_sensor_parameters.h"
#include "app/scan/state_pass.h"
#include "app/startup/sync_config_file.h"
#include "app/outcome/sync_outcome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>

namespace nocturna {
namespace {

struct State {
    std::unique_ptr<Preferences> prefs;
    std::optional<QString> localLogsFolderPath;
    std::optional<DefaultConfig> defaultConfig;
    std::unique_ptr<SQLite::Database> database;
    QString databaseFailure;
    std::optional<QString> databaseDamage;
    std::optional<QString> configPath;
    // How often the database was opened; its log line numbers each opening.
    int databaseOpenings = 0;
    std::unique_ptr<QTimer> alarmAndLogsTimer;
    std::unique_ptr<QTimer> stateInfoTimer;
    std::unique_ptr<QTimer> diskSpaceTimer;
};

State& state() {
    static State instance;
    return instance;
}

[[noreturn]] void notSet(const char* what) {
    throw std::logic_error(std::string(what) + " is read before the start-up sequence set it");
}

std::unique_ptr<QTimer> periodicTimer(std::chrono::milliseconds period, void (*tick)()) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(period);
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, tick);
    timer->start();
    return timer;
}

// The range was checked when the configuration was read.
std::chrono::minutes scanPeriod(const std::optional<qint64>& minutes, const char* key) {
    return std::chrono::minutes(require(minutes, key));
}

// A scan tick starts its scan only while a login token is held; the scan's
// entries written before its first wait precede the tick's own. A tick
// without a token is a pass that failed for want of a login.
void scanTick(const QString& text, SyncPass pass, void (*startScan)()) {
    if (!HttpManager::shared().tokenModel) {
        toSaveLogToFile(text + QStringLiteral("\nNo Token!!! Jumped"), category::autoProcessInfo);
        SyncOutcomes::shared().record(pass, outcomeNow(SyncFailure{SyncFailure::Kind::loginFailed}));
        return;
    }
    startScan();
    toSaveLogToFile(text, category::autoProcessInfo);
}

// What opening the record found: a connection, or why the file cannot be
// trusted. A file that cannot be reached at all (locked, a folder, no
// permission) throws instead.
struct OpenedRecord {
    std::unique_ptr<SQLite::Database> database;
    std::optional<QString> damage;
};

OpenedRecord openRecord(const QString& path) {
    const bool tablesExpected = recordTablesExpected(path);
    if (tablesExpected && !QFileInfo::exists(path)) {
        // Created afresh it would look like a first start and every item would go again.
        return {nullptr,
                damagedRecordReason(path, QStringLiteral("the file is gone, though it held its tables before"))};
    }
    try {
        std::unique_ptr<SQLite::Database> database = openRecordConnection(path);
        // Opening is lazy in SQLite; touching the schema shows a locked or
        // corrupt file now rather than at the first scan.
        database->exec("PRAGMA schema_version");
        if (std::optional<QString> damage = findRecordDamage(*database, path, tablesExpected)) {
            return {nullptr, std::move(damage)};
        }
        return {std::move(database), std::nullopt};
    } catch (const SQLite::Exception& error) {
        if (!isDamageError(error)) {
            throw;
        }
        return {nullptr, damagedRecordReason(path, QString::fromUtf8(error.what()))};
    }
}

}  // namespace

Preferences& InitSyncTool::prefs() {
    if (!state().prefs) notSet("the preference store");
    return *state().prefs;
}

QString InitSyncTool::localLogsFolderPath() {
    if (!state().localLogsFolderPath) notSet("the local log folder");
    return *state().localLogsFolderPath;
}

const DefaultConfig& InitSyncTool::defaultConfig() {
    if (!state().defaultConfig) notSet("the configuration");
    return *state().defaultConfig;
}

SQLite::Database& InitSyncTool::database() {
    if (!state().database) {
        const QString reason =
            state().databaseFailure.isEmpty() ? QStringLiteral("it was never opened") : state().databaseFailure;
        throw std::runtime_error("the processed-item database is not open: " + reason.toStdString());
    }
    return *state().database;
}

void InitSyncTool::setPrefs(std::unique_ptr<Preferences> prefs) { state().prefs = std::move(prefs); }
bool InitSyncTool::hasLocalLogsFolderPath() { return state().localLogsFolderPath.has_value(); }
bool InitSyncTool::hasDefaultConfig() { return state().defaultConfig.has_value(); }
bool InitSyncTool::hasDatabase() { return state().database != nullptr; }

void InitSyncTool::setLocalLogsFolderPath(std::optional<QString> path) {
    state().localLogsFolderPath = std::move(path);
}
void InitSyncTool::setDefaultConfig(DefaultConfig config) { state().defaultConfig = std::move(config); }

void InitSyncTool::setDatabase(std::unique_ptr<SQLite::Database> database, QString failure) {
    state().database = std::move(database);
    state().databaseFailure = std::move(failure);
}

std::optional<QString> InitSyncTool::databaseDamage() { return state().databaseDamage; }

void InitSyncTool::setDatabaseDamage(QString reason) {
    setDatabase(nullptr, reason);
    state().databaseDamage = std::move(reason);
}

void InitSyncTool::setConfigPath(QString path) { state().configPath = std::move(path); }

QString InitSyncTool::configPath() {
    if (state().configPath) {
        return *state().configPath;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/config/config.json");
}

LoginCredentials InitSyncTool::loginCredentials() {
    const QString path = configPath();
    QFile file(path);
    try {
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        const DefaultConfig config = readConfiguration(file.readAll());
        return {require(config.id, "id"), require(config.pw, "pw")};
    } catch (const std::exception& error) {
        // The reason never quotes the file, which holds the password.
        toSaveLogToFile(QStringLiteral("The login uses the configuration read at start: ") + path +
                            QStringLiteral(" cannot be used now: ") + QString::fromUtf8(error.what()),
                        category::configurationInfo);
    }
    const DefaultConfig& config = defaultConfig();
    return {require(config.id, "id"), require(config.pw, "pw")};
}

QTimer* InitSyncTool::alarmAndLogsTimer() { return state().alarmAndLogsTimer.get(); }
QTimer* InitSyncTool::stateInfoTimer() { return state().stateInfoTimer.get(); }
QTimer* InitSyncTool::diskSpaceTimer() { return state().diskSpaceTimer.get(); }

void InitSyncTool::resetForTests() { state() = State{}; }

QCoro::Task<> InitSyncTool::getInstance(Scheduling scheduling) {
    if (!state().prefs) {
        try {
            state().prefs = Preferences::openUserStore();
        } catch (const std::exception& error) {
            throw StartupError::preferenceStore(error);
        }
    }
    co_await intiLocalLosFolder();
    setDefaultConfig(loadConfiguration());
    HttpManager::shared().loginRenewal.setCredentialSource(&InitSyncTool::loginCredentials);
    try {
        toSyncConfigFile();
    } catch (const std::exception& error) {
        throw StartupError::syncFileNotWritten(error);
    }
    co_await intiDBSelf();
    loadKeptParameters();
    armTimers(scheduling);
}

QCoro::Task<> InitSyncTool::intiLocalLosFolder() {
    chooseLocalLogsFolder();
    co_return;
}

void InitSyncTool::chooseLocalLogsFolder() {
    QString text = QStringLiteral("Inti local logs folder...\n");
    QString folder;
    if (const std::optional<QString> stored = prefs().getString(localLogFolderKey)) {
        folder = *stored;
    } else {
        try {
            folder = Seams::platform().join(Seams::platform().supportFolder(), QStringLiteral("localLogs"));
        } catch (const std::exception& error) {
            throw StartupError::logFolderUnknown(error);
        }
    }
    setLocalLogsFolderPath(folder);
    text += QStringLiteral("localLogsFolderPath -> ") + folder;
    prepareLocalLogsFolder();
    toSaveLogToFile(text, category::configurationInfo);
}

void InitSyncTool::prepareLocalLogsFolder() {
    const QString folder = localLogsFolderPath();
    // Only the last level is created: a stored folder whose parent is gone is
    // a configuration fault the user must see, not something to paper over.
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        throw StartupError::logFolderNotCreated(folder);
    }
    try {
        initLogFiles();
    } catch (const std::exception& error) {
        throw StartupError::logFilesNotReady(folder, error);
    }
}

DefaultConfig InitSyncTool::loadConfiguration() {
    const QString path = configPath();
    const QString text = QStringLiteral("Application lunched\n") + QStringLiteral("to loading configuration...\n");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString why = file.exists() ? file.errorString() : QStringLiteral("there is no such file");
        toSaveLogToFile(text + QStringLiteral("configuration file cannot be read: %1: %2").arg(path, why),
                        category::configurationInfo);
        throw StartupError::configUnreadable(path, file.errorString(), file.exists());
    }
    const QByteArray bytes = file.readAll();
    // The raw text is never logged: a password can hide in it behind escapes
    // or broken syntax that no pattern finds.
    const auto logRefused = [&](const QString& reason) {
        toSaveLogToFile(text + QStringLiteral("configuration:\n(%1 bytes, not used: %2)").arg(bytes.size()).arg(reason),
                        category::configurationInfo);
    };
    try {
        DefaultConfig config = readConfiguration(bytes);
        toSaveLogToFile(text + QStringLiteral("configuration:\n") + configurationLogText(config),
                        category::configurationInfo);
        return config;
    } catch (const ConfigNotJson& error) {
        logRefused(QString::fromUtf8(error.what()));
        if (std::optional<std::size_t> byte = error.syntaxErrorByte()) {
            throw StartupError::configNotJson(path, *byte);
        }
        throw StartupError::configNumberOutOfRange(path);
    } catch (const ConfigError& error) {
        logRefused(QStringLiteral("is invalid: ") + QString::fromUtf8(error.what()));
        throw StartupError::configInvalid(path, error);
    }
}

QCoro::Task<> InitSyncTool::intiDBSelf() {
    Platform& platform = Seams::platform();
    QString text = QStringLiteral("Inti database...\n");
    bool succeeded = true;
    QString baseFolder;
    try {
        baseFolder = recordBaseFolder();
    } catch (const StartupError&) {
        throw;
    } catch (const std::exception& error) {
        Seams::toast().showText(QStringLiteral("Directory Error! \n") + QString::fromUtf8(error.what()));
        co_return;
    }
    const QString path = QDir(baseFolder).filePath(QStringLiteral("nocturna.db"));
    try {
        OpenedRecord record = openRecord(path);
        if (record.damage) {
            setDatabaseDamage(*record.damage);
            toSaveLogToFile(
                text + QStringLiteral("database damaged:\n") + *record.damage + QStringLiteral("\nInit Failed!"),
                category::configurationError);
            co_return;
        }
        setDatabase(std::move(record.database));
        text += QStringLiteral("database: ") + QString::number(++state().databaseOpenings) + ' ' +
                platform.join(baseFolder, QStringLiteral("nocturna.db")) + '\n';
    } catch (const std::exception& error) {
        const QString reason = QString::fromUtf8(error.what());
        setDatabase(nullptr, reason);
        Seams::toast().showText(QStringLiteral("openDatabase error\n") + reason);
        text += QStringLiteral("openDatabase error:\n") + reason + '\n';
        succeeded = false;
    }
    if (succeeded) {
        toSaveLogToFile(text + QStringLiteral("Init Succeed!"), category::configurationInfo);
    } else {
        toSaveLogToFile(text + QStringLiteral("Init Failed!"), category::configurationError);
    }
    try {
        co_await intiDB();
    } catch (const std::exception& error) {
        qCWarning(lcDatabase, "creating the tables of %s failed: %s", qUtf8Printable(path), error.what());
        co_return;
    }
    try {
        markRecordTablesCreated(path);
    } catch (const std::exception& error) {
        // Only the emptied-file check is weakened; the record itself is sound.
        qCWarning(lcDatabase, "cannot remember that %s holds its tables: %s", qUtf8Printable(path), error.what());
    }
}

void InitSyncTool::loadKeptParameters() {
    if (!state().database) {
        return;
    }
    try {
        savedIotSensor01ParameterModels() = keptSensorParameters();
    } catch (const std::exception& error) {
        toSaveLogToFile(QStringLiteral("Kept sensor parameters not read: ") + QString::fromUtf8(error.what()),
                        category::configurationError);
    }
}

void InitSyncTool::armTimers(Scheduling scheduling) {
    const DefaultConfig& config = defaultConfig();
    const bool periodic = scheduling == Scheduling::periodic;
    // A single run checks the timer settings as a periodic start would, so
    // that a configuration passes or fails the same way in both modes.
    try {
        if (require(config.logsIsAutoScanning, "logsIsAutoScanning")) {
            const std::chrono::minutes period = scanPeriod(config.logsAutoScanningMinute, "logsAutoScanningMinute");
            if (periodic) {
                state().alarmAndLogsTimer = periodicTimer(period, &alarmAndLogsTick);
            }
        }
        if (require(config.stateInfoIsAutoScanning, "stateInfoIsAutoScanning")) {
            const std::chrono::minutes period =
                scanPeriod(config.stateInfoAutoScanningMinute, "stateInfoAutoScanningMinute");
            if (periodic) {
                state().stateInfoTimer = periodicTimer(period, &stateInfoTick);
            }
        }
    } catch (const ConfigError& error) {
        throw StartupError::configInvalid(configPath(), error);
    }
    diskSpaceTick();
    if (periodic) {
        state().diskSpaceTimer = periodicTimer(std::chrono::hours(1), &diskSpaceTick);
    }
}

void InitSyncTool::alarmAndLogsTick() {
    scanTick(QStringLiteral("automatically Alarm And Logs scanning begin"), SyncPass::alarmsAndLogs,
             [] { toScanTargetFolder(); });
}

void InitSyncTool::stateInfoTick() {
    scanTick(QStringLiteral("automatically StateFolder scanning begin"), SyncPass::stateInfo, &startStateInfoPass);
}

void InitSyncTool::diskSpaceTick() { checkDiskSpace(); }

}  // namespace nocturna
