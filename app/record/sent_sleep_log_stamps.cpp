/*
 * Binds the shared stamp-table routines to the table SentSleepLogStamp and adds a write that
 * leaves the rows of other keys alone. createSleepLogJournal moves this table's rows into its own
 * and drops it, so createSentStampTable must run again before any later use.
 */
#include "app/record/sent_sleep_log_stamps.h"

#include "app/record/stamp_table.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {
namespace {

constexpr const char* table = "SentSleepLogStamp";

}  // namespace

void createSentStampTable(SQLite::Database& database) { createStampTable(database, table); }

QHash<QString, SleepLogFileStamp> sentStampsAmong(SQLite::Database& database, const QStringList& keys) {
    return readStampsAmong(database, table, keys);
}

void keepSentStamps(SQLite::Database& database, const QList<std::pair<QString, SleepLogFileStamp>>& stamps) {
    if (stamps.isEmpty()) {
        return;
    }
    SQLite::Transaction transaction(database);
    SQLite::Statement insert(database,
                             "INSERT OR REPLACE INTO SentSleepLogStamp (fileName, size, modifiedMs) VALUES (?, ?, ?)");
    for (const auto& [key, stamp] : stamps) {
        insert.bind(1, key.toStdString());
        insert.bind(2, static_cast<int64_t>(stamp.size));
        insert.bind(3, static_cast<int64_t>(stamp.modified.toMSecsSinceEpoch()));
        insert.exec();
        // SQLite refuses new bindings on a statement that has run until it is reset.
        insert.reset();
    }
    transaction.commit();
}

}  // namespace nocturna
