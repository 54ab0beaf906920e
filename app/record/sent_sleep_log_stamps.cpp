#include "app/record/sent_sleep_log_stamps.h"

#include "app/record/stamp_table.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {
namespace {

constexpr const char* table = "SentSleepLogStamp";

}  // namespace

void createSentStampTable(SQLite::Database& database) { createStampTable(database, table); }

QHash<QString, SleepLogFileStamp> sentStampsChangedSince(SQLite::Database& database, const QDateTime& since) {
    QHash<QString, SleepLogFileStamp> stamps;
    SQLite::Statement select(database,
                             "SELECT fileName, size, modifiedMs FROM SentSleepLogStamp WHERE modifiedMs >= ?");
    select.bind(1, static_cast<int64_t>(since.toMSecsSinceEpoch()));
    while (select.executeStep()) {
        stamps.insert(
            QString::fromStdString(select.getColumn(0).getString()),
            {select.getColumn(1).getInt64(), QDateTime::fromMSecsSinceEpoch(select.getColumn(2).getInt64(), Qt::UTC)});
    }
    return stamps;
}

QSet<QString> sentKeysWithoutStamp(SQLite::Database& database) {
    QSet<QString> keys;
    SQLite::Statement select(database,
                             "SELECT fileName FROM SaveFileName WHERE fileName NOT IN (SELECT fileName FROM "
                             "SentSleepLogStamp)");
    while (select.executeStep()) {
        keys.insert(QString::fromStdString(select.getColumn(0).getString()));
    }
    return keys;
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
        insert.reset();
    }
    transaction.commit();
}

}  // namespace nocturna
