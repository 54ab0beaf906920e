#include "app/record/sent_sleep_log_stamps.h"

#include "app/record/stamp_table.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {
namespace {

constexpr const char* table = "SentSleepLogStamp";

}  // namespace

void createSentStampTable(SQLite::Database& database) { createStampTable(database, table); }

QHash<QString, SleepLogFileStamp> sentStampsAmong(SQLite::Database& database, const QStringList& keys) {
    QHash<QString, SleepLogFileStamp> stamps;
    if (keys.isEmpty()) {
        return stamps;
    }
    SQLite::Transaction transaction(database);
    SQLite::Statement select(database, "SELECT size, modifiedMs FROM SentSleepLogStamp WHERE fileName = ?");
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
