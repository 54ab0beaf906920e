/*
 * Brings a run from nothing to armed timers, each step relying on earlier ones: the preferences
 * may name the log folder, the log takes the outcome of reading the configuration, and the sync
 * file and timers come after the configuration is set. Most failures leave as a StartupError and
 * end the sequence. The record database is the exception: apart from an unset profile folder, its
 * problems are kept in the context, told as notices or logged, and the start goes on without it.
 */
#include "app/startup/startup_sequence.h"

#include "app/cloud/cloud_client.h"
#include "app/config/configuration_file.h"
#include "app/context/app_context.h"
#include "app/diagnostics/network_diagnostics.h"
#include "app/logs/log_categories.h"
#include "app/logs/log_files.h"
#include "app/platform/seams.h"
#include "app/record/kept_parameters.h"
#include "app/record/record_file.h"
#include "app/record/sent_keys.h"
#include "app/startup/startup_error.h"
#include "app/startup/sync_config_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {
namespace {

// What opening the record found: a connection, or why the file cannot be
// trusted. A file that cannot be reached at all (locked, a folder, no
// permission) throws instead.
struct OpenedRecord {
    // openRecord fills exactly one of the two members.
    std::unique_ptr<SQLite::Database> database;
    std::optional<QString> damage;
};

OpenedRecord openRecord(const Preferences& prefs, const QString& path) {
    const bool tablesExpected = recordTablesExpected(prefs, path);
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
        // Returning the damage drops the local connection, so a file found damaged does not stay
        // open.
        if (std::optional<QString> damage = findRecordDamage(*database, path, tablesExpected)) {
            return {nullptr, std::move(damage)};
        }
        return {std::move(database), std::nullopt};
    } catch (const SQLite::Exception& error) {
        // Errors that do not point to damage, such as a locked file, go on to openRecordAtStart,
        // which reports the record as not opened instead of marking it damaged.
        if (!isDamageError(error)) {
            throw;
        }
        return {nullptr, damagedRecordReason(path, QString::fromUtf8(error.what()))};
    }
}

}  // namespace

LoginCredentials loginCredentials(const AppContext& context, LogFiles& logs) {
    const QString path = context.configPath();
    QFile file(path);
    // Opening, parsing and both lookups share one handler, so the failure to open thrown just
    // below lands there too and leads to the same fallback.
    try {
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        // Parsed into a local copy: only the login sees the fresh file, while the context keeps
        // the configuration read at start.
        const Configuration config = readConfiguration(file.readAll());
        // Both values come from the same source. If the file now has an id but no pw, the id is
        // dropped as well and both are taken from the start's configuration, so old and new are
        // never mixed.
        return {require(config.id, "id"), require(config.pw, "pw")};
    } catch (const std::exception& error) {
        // The reason never quotes the file, which holds the password.
        logs.write(QStringLiteral("The login uses the configuration read at start: ") + path +
                       QStringLiteral(" cannot be used now: ") + QString::fromUtf8(error.what()),
                   category::configurationInfo);
    }
    const Configuration& config = context.configuration();
    return {require(config.id, "id"), require(config.pw, "pw")};
}

void chooseLocalLogsFolder(Runtime& runtime) {
    QString text = QStringLiteral("Inti local logs folder...\n");
    QString folder;
    // A stored folder wins. The default below is worked out only when none is stored, and is not
    // written back to the preferences.
    if (const std::optional<QString> stored = runtime.context.prefs().getString(localLogFolderKey)) {
        folder = *stored;
    } else {
        try {
            const Platform& platform = runtime.seams.platform();
            folder = platform.join(platform.supportFolder(), QStringLiteral("localLogs"));
        } catch (const std::exception& error) {
            throw StartupError::logFolderUnknown(error);
        }
    }
    // Must precede prepareLocalLogsFolder, which asks the log files for their folder. The entry is
    // written last, once the folder exists and its files are ready.
    runtime.logs.setFolder(folder);
    text += QStringLiteral("localLogsFolderPath -> ") + folder;
    prepareLocalLogsFolder(runtime.logs);
    runtime.logs.write(text, category::configurationInfo);
}

void prepareLocalLogsFolder(LogFiles& logs) {
    const QString folder = logs.folder();
    // Only the last level is created: a stored folder whose parent is gone is
    // a configuration fault the user must see, not something to paper over.
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        throw StartupError::logFolderNotCreated(folder);
    }
    try {
        logs.prepareFolder();
    } catch (const std::exception& error) {
        throw StartupError::logFilesNotReady(folder, error);
    }
}

namespace {

Configuration loadConfiguration(const AppContext& context, LogFiles& logs) {
    const QString path = context.configPath();
    // Kept back and put in front of the result, so that the heading and the outcome form one log
    // entry on every path.
    const QString text = QStringLiteral("Application lunched\n") + QStringLiteral("to loading configuration...\n");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString why = file.exists() ? file.errorString() : QStringLiteral("there is no such file");
        logs.write(text + QStringLiteral("configuration file cannot be read: %1: %2").arg(path, why),
                   category::configurationInfo);
        throw StartupError::configUnreadable(path, file.errorString(), file.exists());
    }
    const QByteArray bytes = file.readAll();
    // The raw text is never logged: a password can hide in it behind escapes
    // or broken syntax that no pattern finds.
    const auto logRefused = [&](const QString& reason) {
        logs.write(text + QStringLiteral("configuration:\n(%1 bytes, not used: %2)").arg(bytes.size()).arg(reason),
                   category::configurationInfo);
    };
    try {
        Configuration config = readConfiguration(bytes);
        // Logs the text made from the parsed configuration, not the bytes of the file.
        logs.write(text + QStringLiteral("configuration:\n") + configurationLogText(config),
                   category::configurationInfo);
        return config;
    } catch (const ConfigNotJson& error) {
        logRefused(QString::fromUtf8(error.what()));
        // A byte position means broken syntax; its absence is reported as a number out of range.
        if (std::optional<std::size_t> byte = error.syntaxErrorByte()) {
            throw StartupError::configNotJson(path, *byte);
        }
        throw StartupError::configNumberOutOfRange(path);
    } catch (const ConfigError& error) {
        logRefused(QStringLiteral("is invalid: ") + QString::fromUtf8(error.what()));
        throw StartupError::configInvalid(path, error);
    }
}

void openRecordAtStart(Runtime& runtime) {
    AppContext& context = runtime.context;
    const Platform& platform = runtime.seams.platform();
    LogFiles& logs = runtime.logs;
    QString text = QStringLiteral("Inti database...\n");
    bool succeeded = true;
    QString baseFolder;
    // Only a missing profile folder ends the start here. Any other failure to find the base folder
    // becomes a notice, and the run continues without a record.
    try {
        baseFolder = recordBaseFolder(platform);
    } catch (const RecordFolderUnknown&) {
        throw StartupError::profileFolderUnset();
    } catch (const std::exception& error) {
        runtime.notices.tell(Notice{Notice::Kind::recordFolderUnusable, QString::fromUtf8(error.what())});
        return;
    }
    const QString path = QDir(baseFolder).filePath(QStringLiteral("nocturna.db"));
    try {
        OpenedRecord record = openRecord(context.prefs(), path);
        // Returns before the tables are created, so a damaged file is neither given new tables nor
        // marked as holding them.
        if (record.damage) {
            context.setDatabaseDamage(*record.damage);
            logs.write(text + QStringLiteral("database damaged:\n") + *record.damage + QStringLiteral("\nInit Failed!"),
                       category::configurationError);
            return;
        }
        context.setDatabase(std::move(record.database));
        text += QStringLiteral("database: ") + QString::number(context.countDatabaseOpening()) + ' ' +
                platform.join(baseFolder, QStringLiteral("nocturna.db")) + '\n';
    } catch (const std::exception& error) {
        const QString reason = QString::fromUtf8(error.what());
        // The reason is stored along with the empty connection and also told as a notice; the
        // start carries on.
        context.setDatabase(nullptr, reason);
        runtime.notices.tell(Notice{Notice::Kind::recordNotOpened, reason});
        text += QStringLiteral("openDatabase error:\n") + reason + '\n';
        succeeded = false;
    }
    if (succeeded) {
        logs.write(text + QStringLiteral("Init Succeed!"), category::configurationInfo);
    } else {
        logs.write(text + QStringLiteral("Init Failed!"), category::configurationError);
    }
    // Reached after a failed open as well. A failure here is only a warning, but the return
    // matters: it keeps a file whose tables were not created from being marked as holding them.
    try {
        createRecordTables(context.database());
    } catch (const std::exception& error) {
        qCWarning(lcDatabase, "creating the tables of %s failed: %s", qUtf8Printable(path), error.what());
        return;
    }
    try {
        markRecordTablesCreated(context.prefs(), path);
    } catch (const std::exception& error) {
        // Only the emptied-file check is weakened; the record itself is sound.
        qCWarning(lcDatabase, "cannot remember that %s holds its tables: %s", qUtf8Printable(path), error.what());
    }
}

void loadKeptParameters(Runtime& runtime) {
    if (!runtime.context.hasDatabase()) {
        return;
    }
    // The assignment happens only if the read succeeds, so a failure leaves the parameters in
    // memory as they were and costs one log entry, not the start.
    try {
        runtime.memory.sensorParameters = keptSensorParameters(runtime.context.database());
    } catch (const std::exception& error) {
        runtime.logs.write(QStringLiteral("Kept sensor parameters not read: ") + QString::fromUtf8(error.what()),
                           category::configurationError);
    }
}

}  // namespace

void runStartup(Runtime& runtime, Scheduling scheduling) {
    AppContext& context = runtime.context;
    runtime.logs.setErrorAppendix(rateLimitedDiagnostics(context, runtime.cloud));
    // Preferences already set in the context are kept; the user's store is opened only when there
    // are none.
    if (!context.hasPrefs()) {
        try {
            context.setPrefs(Preferences::openUserStore());
        } catch (const std::exception& error) {
            throw StartupError::preferenceStore(error);
        }
    }
    chooseLocalLogsFolder(runtime);
    context.setConfiguration(loadConfiguration(context, runtime.logs));
    // The source captures references to the context and logs, not credentials, so each call reads
    // the file again. Both belong to the runtime, which must outlive any login.
    runtime.cloud.loginRenewal.setCredentialSource(
        [&context, &logs = runtime.logs] { return loginCredentials(context, logs); });
    try {
        writeSyncConfigFile(context, runtime.seams.platform());
    } catch (const std::exception& error) {
        throw StartupError::syncFileNotWritten(error);
    }
    openRecordAtStart(runtime);
    loadKeptParameters(runtime);
    // Armed last, so that no timer exists until the steps above have run. Invalid timer settings
    // therefore surface only here, after the record was opened.
    runtime.timers.arm(scheduling);
}

}  // namespace nocturna
