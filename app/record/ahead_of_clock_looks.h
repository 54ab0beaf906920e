#pragma once

#include "app/sleep_log/sleep_log_analysis.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace SQLite {
class Database;
}

namespace nocturna {

// How each unsent sleep-log file dated ahead of the clock looked at the last
// pass. Such a file is settled once it looks the same at the next pass, and
// that pass may be the next run of the program, so the looks live in the
// record rather than in memory.

// Creates the table when it is missing.
void createAheadOfClockLookTable(SQLite::Database& database);

// The looks by key. Throws when the record cannot be read.
QHash<QString, SleepLogFileStamp> keptLooksAheadOfClock(SQLite::Database& database);

// Keeps the looks of a pass in place of those it started from, writing only
// when there is something to change. Never throws: a record that cannot keep
// them only makes those files wait a pass longer. Yields a log line (after a
// line break) that says so, or nothing.
QString keepLooksOfPass(SQLite::Database& database, const QHash<QString, SleepLogFileStamp>& before,
                        const QList<std::pair<QString, SleepLogFileStamp>>& looks);

}  // namespace nocturna
