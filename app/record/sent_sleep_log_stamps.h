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

// How each sent sleep-log file looked when it was read for its upload. A sent file is never sent again (the cloud
// already holds its night), so a file that changes afterwards must at least be noticed, or the change would be lost
// without a word.

// Creates the table when it is missing.
void createSentStampTable(SQLite::Database& database);

// The stamps kept for these keys, in one read transaction; a sent key has
// none when it was sent before looks were kept, or while the record could not
// take them. Throws when the record cannot be read.
QHash<QString, SleepLogFileStamp> sentStampsAmong(SQLite::Database& database, const QStringList& keys);

// Keeps these stamps, replacing those of the same keys, in one
// transaction. Throws when the record cannot be written.
void keepSentStamps(SQLite::Database& database, const QList<std::pair<QString, SleepLogFileStamp>>& stamps);

}  // namespace nocturna
