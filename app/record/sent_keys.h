#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

namespace nocturna {

// The record of what was already sent, over the connection the caller
// holds. Every key is bound as a parameter. Each routine throws when
// the database is not open or its statement fails; recording a stored key
// fails with SQLite's uniqueness error.
//
// The batch checks look a whole pass's keys up with one statement and yield
// the keys already recorded; an empty batch touches nothing. No statement outlives its call: the connection may be
// replaced between calls.

// Creates the tables of the record that are missing, in one transaction,
// with the record in write-ahead logging where its file system allows.
void createRecordTables(SQLite::Database& database);

// The two tables of sent keys.
enum class KeyTable { fileNames, alarmDates };

// Inserts each key into the table, a key already there left as it is, within
// whatever transaction the caller has open: for proving the record writable
// and for rebuilding it, not for recording a pass.
void insertKeysIgnoringRepeats(SQLite::Database& database, KeyTable table, const QStringList& keys);
// Inserts the keys within the caller's transaction; a key already held, or
// one given twice, fails with SQLite's uniqueness error.
void insertKeys(SQLite::Database& database, KeyTable table, const QStringList& keys);

// The keys of the batch that the record holds.
QSet<QString> sentFileNames(SQLite::Database& database, const QStringList& keys);
// Records the keys of one pass in one transaction: all of them or none.
void recordFileNames(SQLite::Database& database, const QStringList& keys);

QSet<QString> sentAlarmDates(SQLite::Database& database, const QStringList& keys);
// Records the keys of one alarm upload in one transaction: all of them or none.
void recordAlarmDates(SQLite::Database& database, const QStringList& keys);

}  // namespace nocturna
