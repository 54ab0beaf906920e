#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace nocturna {

// The record of what was already sent, over the one connection held by
// the app context. Every key is bound as a parameter. Each routine throws when
// the database is not open or its statement fails; inserting a stored key
// fails with SQLite's uniqueness error.
//
// The batch checks look a whole pass's keys up in one read transaction with
// one prepared statement and yield the keys already recorded; an empty batch
// touches nothing. No statement outlives its call: the connection may be
// replaced between calls.

QCoro::Task<> intiDB();

// The two tables of sent keys.
enum class KeyTable { fileNames, alarmDates };

// Inserts each key into the table, a key already there left as it is, within
// whatever transaction the caller has open: for proving the record writable
// and for rebuilding it, not for recording a pass.
void insertKeysIgnoringRepeats(KeyTable table, const QStringList& keys);

QCoro::Task<> insertFileName(QString key);
QCoro::Task<int> checkFileName(QString key);
QCoro::Task<QSet<QString>> checkFileNames(QStringList keys);
// Records the keys of one pass in one transaction: all of them or none.
QCoro::Task<> insertFileNames(QStringList keys);

QCoro::Task<> insertAlarmDate(QString key);
QCoro::Task<int> checkAlarmDate(QString key);
QCoro::Task<QSet<QString>> checkAlarmDates(QStringList keys);
// Records the keys of one alarm upload in one transaction: all of them or none.
QCoro::Task<> insertAlarmDates(QStringList keys);

}  // namespace nocturna
