/*
 * Reads and writes tables of one shared shape, file name to size and time, with the table's name
 * given by the caller. The name is joined into the SQL text because SQLite cannot bind an
 * identifier; keys and values are bound. Times travel as milliseconds since the epoch and come
 * back in UTC. The table must have been created before it is read or written.
 */
#include "app/record/stamp_table.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>

namespace nocturna {

void createStampTable(SQLite::Database& database, const char* table) {
    database.exec(std::string("CREATE TABLE IF NOT EXISTS ") + table +
                  " (fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, modifiedMs INTEGER NOT NULL)");
}

QHash<QString, SleepLogFileStamp> readStamps(SQLite::Database& database, const char* table) {
    QHash<QString, SleepLogFileStamp> stamps;
    // A single statement already sees one consistent state, so this read needs no transaction of
    // its own.
    SQLite::Statement select(database, std::string("SELECT fileName, size, modifiedMs FROM ") + table);
    while (select.executeStep()) {
        stamps.insert(
            QString::fromStdString(select.getColumn(0).getString()),
            {select.getColumn(1).getInt64(), QDateTime::fromMSecsSinceEpoch(select.getColumn(2).getInt64(), Qt::UTC)});
    }
    return stamps;
}

QHash<QString, SleepLogFileStamp> readStampsAmong(SQLite::Database& database, const char* table,
                                                  const QStringList& keys) {
    QHash<QString, SleepLogFileStamp> stamps;
    if (keys.isEmpty()) {
        return stamps;
    }
    // Spans the separate reads per key so that they all see the same state; the commit below has
    // no changes to write and just ends it.
    SQLite::Transaction transaction(database);
    SQLite::Statement select(database, std::string("SELECT size, modifiedMs FROM ") + table + " WHERE fileName = ?");
    for (const QString& key : keys) {
        select.bind(1, key.toStdString());
        if (select.executeStep()) {
            stamps.insert(key, {select.getColumn(0).getInt64(),
                                QDateTime::fromMSecsSinceEpoch(select.getColumn(1).getInt64(), Qt::UTC)});
        }
        select.reset();
    }
    transaction.commit();
    return stamps;
}

void writeStamps(SQLite::Database& database, const char* table,
                 const QList<std::pair<QString, SleepLogFileStamp>>& stamps, bool replaceAll) {
    SQLite::Transaction transaction(database);
    // The delete shares the transaction with the inserts, so a failure restores the old rows. With
    // a and b held and c given, replaceAll leaves c alone, otherwise a, b and c remain. An empty
    // list with replaceAll empties the table.
    if (replaceAll) {
        database.exec(std::string("DELETE FROM ") + table);
    }
    SQLite::Statement insert(
        database, std::string("INSERT OR REPLACE INTO ") + table + " (fileName, size, modifiedMs) VALUES (?, ?, ?)");
    for (const auto& [key, stamp] : stamps) {
        insert.bind(1, key.toStdString());
        insert.bind(2, static_cast<int64_t>(stamp.size));
        insert.bind(3, static_cast<int64_t>(stamp.modified.toMSecsSinceEpoch()));
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

}  // namespace nocturna
