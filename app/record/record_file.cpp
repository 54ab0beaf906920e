#include "app/record/record_file.h"

#include <QDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <string>

namespace nocturna {
namespace {

// How long a statement waits for a lock another program holds on the
// record. In write-ahead logging only another writer makes a commit wait (a
// browser saving an edit); in the rollback journal a reader does too. A
// backup or a query holds its lock for well under a second; a program that
// keeps one open outlasts any wait, and every moment waited is a moment the
// window does not answer, since the record is written on the event loop's
// thread. Two seconds covers the first kind with room to spare and keeps the
// second kind a short stall.
constexpr int recordBusyTimeoutMs = 2000;

// How large the write-ahead log may grow (in pages of 4 KiB) before the
// program's own connection folds it back into the file on a commit, on the
// event loop: well past what a cycle writes, as a backstop only.
constexpr int foldOnCommitPages = 10000;

// The preference that names the record file once its tables exist.
const QString recordTablesKey = QStringLiteral("recordTablesKey");

}  // namespace

RecordFolderUnknown::RecordFolderUnknown() : std::runtime_error("the environment variable USERPROFILE is not set") {}

QString recordBaseFolder(const Platform& platform) {
    if (platform.isWindows()) {
        const std::optional<QString> profile = platform.environment(QStringLiteral("USERPROFILE"));
        if (!profile) {
            throw RecordFolderUnknown();
        }
        return *profile;
    }
    return platform.supportFolder();
}

QString recordFilePath(const Platform& platform) {
    return QDir(recordBaseFolder(platform)).filePath(QStringLiteral("nocturna.db"));
}

std::unique_ptr<SQLite::Database> openRecordConnection(const QString& path) {
    auto database =
        std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database->setBusyTimeout(recordBusyTimeoutMs);
    return database;
}

std::unique_ptr<SQLite::Database> openRecordReader(const QString& path) {
    auto database = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READONLY);
    database->setBusyTimeout(recordBusyTimeoutMs);
    return database;
}

void useWriteAheadLog(SQLite::Database& database) {
    try {
        if (database.execAndGet("PRAGMA journal_mode = WAL").getString() == "wal") {
            database.exec("PRAGMA wal_autocheckpoint = " + std::to_string(foldOnCommitPages));
        }
    } catch (const SQLite::Exception&) {
        // The record keeps the mode it has.
    }
}

std::optional<QString> foldWriteAheadLog(const QString& path) {
    try {
        SQLite::Database database(path.toStdString(), SQLite::OPEN_READWRITE);
        database.setBusyTimeout(recordBusyTimeoutMs);
        database.execAndGet("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const SQLite::Exception& error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

bool recordTablesExpected(const Preferences& prefs, const QString& path) {
    return prefs.getString(recordTablesKey) == path;
}

void markRecordTablesCreated(Preferences& prefs, const QString& path) {
    if (!recordTablesExpected(prefs, path)) {
        prefs.setString(recordTablesKey, path);
    }
}

std::optional<QString> findRecordDamage(SQLite::Database& database, const QString& path, bool tablesExpected) {
    try {
        // The quick check walks every page and b-tree in one pass; the full
        // check would also compare each index with its table at start-up cost
        // that grows with every night recorded.
        SQLite::Statement check(database, "PRAGMA quick_check");
        QStringList problems;
        while (check.executeStep()) {
            const QString line = QString::fromStdString(check.getColumn(0).getString());
            if (line != QLatin1String("ok")) {
                problems.append(line);
            }
        }
        if (!problems.isEmpty()) {
            return damagedRecordReason(
                path, QStringLiteral("the integrity check found: ") + problems.mid(0, 3).join(QStringLiteral("; ")));
        }
        if (tablesExpected && !(database.tableExists("SaveFileName") && database.tableExists("SaveAlarmDate"))) {
            return damagedRecordReason(path, QStringLiteral("its tables are gone, though it held them before"));
        }
    } catch (const SQLite::Exception& error) {
        if (!isDamageError(error)) {
            throw;
        }
        return damagedRecordReason(path, QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

bool isDamageError(const SQLite::Exception& error) {
    return error.getErrorCode() == SQLITE_CORRUPT || error.getErrorCode() == SQLITE_NOTADB;
}

QString damagedRecordReason(const QString& path, const QString& why) {
    return QStringLiteral(
               "the record %1 is damaged (%2); it is kept as it is and scanning stays stopped until it is "
               "repaired with --repair-database")
        .arg(path, why);
}

}  // namespace nocturna
