#pragma once

#include "app/record/sent_keys.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace nocturna {

// Keys of uploads the cloud accepted while the record could not take them,
// kept in a small file beside the record until it can. The file holds one
// JSON object whose members are named after the tables the keys belong in:
// {"SaveFileName": [...], "SaveAlarmDate": [...]}.
struct KeptKeys {
    QStringList fileNames;
    QStringList alarmDates;

    const QStringList& of(KeyTable table) const { return table == KeyTable::fileNames ? fileNames : alarmDates; }
    bool isEmpty() const { return fileNames.isEmpty() && alarmDates.isEmpty(); }
};

// The kept keys cannot be read, so nobody can tell which of them count as
// sent: the record is unusable until the file is mended or removed. The
// message names the file and why.
class KeptKeysUnreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file beside the record at this path.
QString keptKeysPathFor(const QString& recordPath);

// What the file holds; nothing when there is no file. Throws
// KeptKeysUnreadable when it cannot be read or holds something else.
KeptKeys readKeptKeys(const QString& path);

// Adds the keys to those already in the file, each once. The whole file is
// written to a temporary beside it and renamed over it, so a crash leaves the
// old content or the new, never a part. Throws, naming the file and why.
void addKeptKeys(const QString& path, KeyTable table, const QStringList& keys);

// Throws, naming the file and why, when it is there and cannot be removed.
void removeKeptKeys(const QString& path);

}  // namespace nocturna
