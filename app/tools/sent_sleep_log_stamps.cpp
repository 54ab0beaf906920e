/*
 * Stores the size and modification time of sleep logs in an SQLite table with one row per file
 * name. The table has to be created before the other two functions use it. Times are kept as
 * milliseconds since the epoch, so the local time zone plays no part.
 */
#include "app/tools/sent_sleep_log_stamps.h"

#include "app/tools/init_sync_tool.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {

void createSentStampTable(SQLite::Database& database) {
    database.exec(
        "CREATE TABLE IF NOT EXISTS SentSleepLogStamp "
        "(fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, modifiedMs INTEGER NOT NULL)");
}

QHash<QString, SleepLogFileStamp> sentStamps() {
    QHash<QString, SleepLogFileStamp> stamps;
    SQLite::Statement select(InitSyncTool::database(), "SELECT fileName, size, modifiedMs FROM SentSleepLogStamp");
    while (select.executeStep()) {
        stamps.insert(
            QString::fromStdString(select.getColumn(0).getString()),
            {select.getColumn(1).getInt64(), QDateTime::fromMSecsSinceEpoch(select.getColumn(2).getInt64(), Qt::UTC)});
    }
    return stamps;
}

void keepSentStamps(const QList<std::pair<QString, SleepLogFileStamp>>& stamps) {
    if (stamps.isEmpty()) {
        return;
    }
    SQLite::Database& database = InitSyncTool::database();
    // Rolls back in its destructor unless commit is reached, so a failure midway keeps none of the
    // stamps.
    SQLite::Transaction transaction(database);
    // A name already present gets its row replaced: sizes 100 and then 120 leave one row with 120.
    SQLite::Statement insert(database,
                             "INSERT OR REPLACE INTO SentSleepLogStamp (fileName, size, modifiedMs) VALUES (?, ?, ?)");
    for (const auto& [key, stamp] : stamps) {
        insert.bind(1, key.toStdString());
        insert.bind(2, static_cast<int64_t>(stamp.size));
        insert.bind(3, static_cast<int64_t>(stamp.modified.toMSecsSinceEpoch()));
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        insert.reset();
    }
    transaction.commit();
}

}  // namespace nocturna
