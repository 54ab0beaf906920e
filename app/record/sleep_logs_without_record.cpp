/*
 * Stores and reads back, in the table NoRecordSleepLog, the look and cause of files whose analysis
 * made no record. Both directions prepare one statement and run it once per key inside a single
 * transaction. createSleepLogJournal copies these rows into its journal and drops the table, so
 * createWithoutRecordTable must run again before any later use.
 */
#include "app/record/sleep_logs_without_record.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {

void createWithoutRecordTable(SQLite::Database& database) {
    database.exec(
        "CREATE TABLE IF NOT EXISTS NoRecordSleepLog (fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, "
        "modifiedMs INTEGER NOT NULL, sensorId TEXT NOT NULL, analysisKind TEXT NOT NULL)");
}

QHash<QString, LookWithoutRecord> looksWithoutRecordAmong(SQLite::Database& database, const QStringList& keys) {
    QHash<QString, LookWithoutRecord> looks;
    if (keys.isEmpty()) {
        return looks;
    }
    // Holds all the single-key reads to one state of the database, so a write from another
    // connection cannot fall between them.
    SQLite::Transaction transaction(database);
    SQLite::Statement select(
        database, "SELECT size, modifiedMs, sensorId, analysisKind FROM NoRecordSleepLog WHERE fileName = ?");
    for (const QString& key : keys) {
        select.bind(1, key.toStdString());
        // A key without a row is left out of the result rather than given an empty look.
        if (select.executeStep()) {
            looks.insert(key, {{select.getColumn(0).getInt64(),
                                QDateTime::fromMSecsSinceEpoch(select.getColumn(1).getInt64(), Qt::UTC)},
                               {QString::fromStdString(select.getColumn(2).getString()),
                                QString::fromStdString(select.getColumn(3).getString())}});
        }
        // Needed after a hit and a miss alike: the next key cannot be bound until the statement is
        // reset.
        select.reset();
    }
    transaction.commit();
    return looks;
}

void keepLooksWithoutRecord(SQLite::Database& database, const QList<std::pair<QString, LookWithoutRecord>>& looks) {
    if (looks.isEmpty()) {
        return;
    }
    SQLite::Transaction transaction(database);
    SQLite::Statement insert(database,
                             "INSERT OR REPLACE INTO NoRecordSleepLog (fileName, size, modifiedMs, sensorId, "
                             "analysisKind) VALUES (?, ?, ?, ?, ?)");
    // REPLACE swaps the whole row, so of two looks for the same key the later one stays. If one
    // insert throws, none of the batch is kept.
    for (const auto& [key, look] : looks) {
        insert.bind(1, key.toStdString());
        insert.bind(2, static_cast<int64_t>(look.stamp.size));
        insert.bind(3, static_cast<int64_t>(look.stamp.modified.toMSecsSinceEpoch()));
        insert.bind(4, look.cause.sensor.toStdString());
        insert.bind(5, look.cause.kind.toStdString());
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

}  // namespace nocturna
