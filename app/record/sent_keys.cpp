#include "app/record/sent_keys.h"

#include "app/record/ahead_of_clock_looks.h"
#include "app/record/kept_parameters.h"
#include "app/record/sent_sleep_log_stamps.h"
#include "app/record/sleep_logs_without_record.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {
namespace {

QSet<QString> storedKeys(SQLite::Database& database, const char* sql, const QStringList& keys) {
    QSet<QString> stored;
    if (keys.isEmpty()) {
        return stored;
    }
    // One read transaction: one lock for the whole batch instead of one per key.
    SQLite::Transaction transaction(database);
    SQLite::Statement count(database, sql);
    for (const QString& key : keys) {
        count.bind(1, key.toStdString());
        count.executeStep();
        if (count.getColumn("count").getInt() > 0) {
            stored.insert(key);
        }
        count.reset();
    }
    transaction.commit();
    return stored;
}

void execForEachKey(SQLite::Database& database, const char* sql, const QStringList& keys) {
    SQLite::Statement insert(database, sql);
    for (const QString& key : keys) {
        insert.bind(1, key.toStdString());
        insert.exec();
        insert.reset();
    }
}

void insertKeys(SQLite::Database& database, const char* sql, const QStringList& keys) {
    SQLite::Transaction transaction(database);
    execForEachKey(database, sql, keys);
    transaction.commit();
}

constexpr const char* insertFileSql = "INSERT INTO SaveFileName (fileName) VALUES (?)";
constexpr const char* countFileSql = "SELECT COUNT(*) AS count FROM SaveFileName WHERE fileName = ?";
constexpr const char* insertAlarmSql = "INSERT INTO SaveAlarmDate (dateStr) VALUES (?)";
constexpr const char* countAlarmSql = "SELECT COUNT(*) AS count FROM SaveAlarmDate WHERE dateStr = ?";
constexpr const char* insertFileOrIgnoreSql = "INSERT OR IGNORE INTO SaveFileName (fileName) VALUES (?)";
constexpr const char* insertAlarmOrIgnoreSql = "INSERT OR IGNORE INTO SaveAlarmDate (dateStr) VALUES (?)";

}  // namespace

void createRecordTables(SQLite::Database& database) {
    // One commit instead of three: each waits for the disk on a first start.
    SQLite::Transaction transaction(database);
    database.exec("CREATE TABLE IF NOT EXISTS SaveFileName (fileName TEXT PRIMARY KEY)");
    database.exec("CREATE TABLE IF NOT EXISTS SaveFolderName (name TEXT PRIMARY KEY)");
    database.exec("CREATE TABLE IF NOT EXISTS SaveAlarmDate (dateStr TEXT PRIMARY KEY)");
    createParameterTable(database);
    createSentStampTable(database);
    createAheadOfClockLookTable(database);
    createWithoutRecordTable(database);
    transaction.commit();
}

void insertKeysIgnoringRepeats(SQLite::Database& database, KeyTable table, const QStringList& keys) {
    execForEachKey(database, table == KeyTable::fileNames ? insertFileOrIgnoreSql : insertAlarmOrIgnoreSql, keys);
}

QSet<QString> sentFileNames(SQLite::Database& database, const QStringList& keys) {
    return storedKeys(database, countFileSql, keys);
}

void recordFileNames(SQLite::Database& database, const QStringList& keys) { insertKeys(database, insertFileSql, keys); }

QSet<QString> sentAlarmDates(SQLite::Database& database, const QStringList& keys) {
    return storedKeys(database, countAlarmSql, keys);
}

void recordAlarmDates(SQLite::Database& database, const QStringList& keys) {
    insertKeys(database, insertAlarmSql, keys);
}

}  // namespace nocturna
