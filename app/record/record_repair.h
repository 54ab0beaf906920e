#pragma once

#include "app/platform/seams.h"

#include <QString>
#include <QStringList>

namespace nocturna {

class AppContext;

// What a repair of the record saved.
struct RecordRepair {
    // Where the old file now lies; empty when there was no file to move.
    QString movedTo;
    int fileKeys = 0;
    int alarmKeys = 0;
    // Journal entries of sleep-log files (their looks and states).
    int fileLooks = 0;
    // Rows the old file lists but whose page could not be read.
    int unreadableRows = 0;
    // Tables of the old file that could be read at all, and why the others
    // could not.
    int tablesRead = 0;
    QStringList failures;
};

// Moves the record at `path` aside (its name gains the date and time, its
// journal goes with it), makes a fresh record there, copies into it every
// key that can still be read from the old file, row by row, and marks the
// fresh record as holding its tables. Throws when the old file cannot be
// moved or the fresh one cannot be made.
RecordRepair repairRecord(AppContext& context, const Clock& clock, QString path);

// The --repair-database command: repairs the record of this machine (found
// and dated by the seams) and
// prints what it saved. Yields 0, or 1 when nothing could be read from the
// old file or the repair failed.
int runRecordRepair(AppContext& context, const Seams& seams);

}  // namespace nocturna
