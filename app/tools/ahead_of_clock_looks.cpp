/*
 * Stores the size and modification time of sleep logs by file name in one SQLite table, and reads
 * them back as a hash. Each save replaces the whole table, so rows of an earlier save do not
 * linger. The table has to exist before a load or a save.
 */
#include "app/tools/ahead_of_clock_looks.h"

#include "app/tools/init_sync_tool.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {

void createAheadOfClockLookTable(SQLite::Database& database) {
    database.exec(
        "CREATE TABLE IF NOT EXISTS AheadOfClockSleepLogLook "
        "(fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, modifiedMs INTEGER NOT NULL)");
}

QHash<QString, SleepLogFileStamp> keptLooksAheadOfClock() {
    QHash<QString, SleepLogFileStamp> looks;
    SQLite::Statement select(InitSyncTool::database(),
                             "SELECT fileName, size, modifiedMs FROM AheadOfClockSleepLogLook");
    while (select.executeStep()) {
        looks.insert(
            QString::fromStdString(select.getColumn(0).getString()),
            {select.getColumn(1).getInt64(), QDateTime::fromMSecsSinceEpoch(select.getColumn(2).getInt64(), Qt::UTC)});
    }
    return looks;
}

void keepLooksAheadOfClock(const QList<std::pair<QString, SleepLogFileStamp>>& looks) {
    SQLite::Database& database = InitSyncTool::database();
    // Rolls back when destroyed without a commit, so a failing insert leaves the earlier rows in
    // place instead of an emptied table.
    SQLite::Transaction transaction(database);
    database.exec("DELETE FROM AheadOfClockSleepLogLook");
    SQLite::Statement insert(
        database, "INSERT OR REPLACE INTO AheadOfClockSleepLogLook (fileName, size, modifiedMs) VALUES (?, ?, ?)");
    for (const auto& [key, look] : looks) {
        insert.bind(1, key.toStdString());
        insert.bind(2, static_cast<int64_t>(look.size));
        insert.bind(3, static_cast<int64_t>(look.modified.toMSecsSinceEpoch()));
        insert.exec();
        // A statement that has run must be reset before new values can be bound to it.
        insert.reset();
    }
    transaction.commit();
}

QString keepLooksOfPass(const QHash<QString, SleepLogFileStamp>& before,
                        const QList<std::pair<QString, SleepLogFileStamp>>& looks) {
    // With looks before and none now the save still runs, as it has to clear the old rows.
    if (before.isEmpty() && looks.isEmpty()) {
        return {};
    }
    try {
        keepLooksAheadOfClock(looks);
        return {};
    } catch (const std::exception& error) {
        // A failed save comes back as text that starts with a line break; it does not throw.
        return QStringLiteral("\nhow files dated ahead of the clock look is not kept: ") +
               QString::fromUtf8(error.what());
    }
}

}  // namespace nocturna
