#pragma once

#include "app/sleep_log/sleep_log_analysis.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace SQLite {
class Database;
}

namespace nocturna {

// The sleep-log files whose analysis made no record, by key: how each looked
// then, and its sensor with the kind that made none. Such a file is never
// recorded as sent, so without this every cycle would open and analyse it
// again; with it, it is analysed again only when it or its sensor's kind
// changes. Losing a row costs one more analysis, nothing else.
struct LookWithoutRecord {
    SleepLogFileStamp stamp;
    SensorWithoutRecord cause;

    bool operator==(const LookWithoutRecord&) const = default;
};

// Creates the table when it is missing.
void createWithoutRecordTable(SQLite::Database& database);

// The looks kept for these keys, in one read transaction. Throws when the
// record cannot be read.
QHash<QString, LookWithoutRecord> looksWithoutRecordAmong(SQLite::Database& database, const QStringList& keys);

// Keeps these looks in place of those of the same keys, in one transaction;
// nothing is written for none. Throws when the record cannot be written.
void keepLooksWithoutRecord(SQLite::Database& database, const QList<std::pair<QString, LookWithoutRecord>>& looks);

}  // namespace nocturna
