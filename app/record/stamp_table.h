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

// A table of the record that keeps how sleep-log files looked, by key:
// (fileName TEXT PRIMARY KEY, size INTEGER NOT NULL, modifiedMs INTEGER NOT NULL).
// `table` is always one of the program's own table names, never outside text.

void createStampTable(SQLite::Database& database, const char* table);

// Throws when the record cannot be read.
QHash<QString, SleepLogFileStamp> readStamps(SQLite::Database& database, const char* table);

// The stamps kept for these keys, in one read transaction. Throws when the
// record cannot be read.
QHash<QString, SleepLogFileStamp> readStampsAmong(SQLite::Database& database, const char* table,
                                                  const QStringList& keys);

// Keeps these stamps in place of those of the same keys, in one transaction;
// with `replaceAll` the other rows go. Throws when the record cannot be written.
void writeStamps(SQLite::Database& database, const char* table,
                 const QList<std::pair<QString, SleepLogFileStamp>>& stamps, bool replaceAll);

}  // namespace nocturna
