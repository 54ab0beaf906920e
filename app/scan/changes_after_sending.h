#pragma once

#include "app/documents/sleep_log_files.h"
#include "app/record/sleep_log_journal.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

namespace nocturna {

// How long after it was last written a sent sleep log is still looked at
// for changes. A sent file changes only when its writer goes on with it after
// the pass took it as finished: a sensor that paused for more than a minute,
// or one that stopped for a day and came back. Both happen within days of its
// last write. A night that lies further back is finished for good, however
// recently it was sent; looking at it every cycle would cost a look at each
// file ever sent, forever. The same holds for a file that gave no record: one
// written before this window is settled until the hourly full walk of the
// log folder, or until its sensor's kind changes.
inline constexpr int daysChangesAreLookedFor = 7;

// Where that window begins now. File times are the file system's, so they
// are compared with the real clock.
inline QDateTime changesLookedForSince() { return QDateTime::currentDateTimeUtc().addDays(-daysChangesAreLookedFor); }

// What looking at the sent files found.
struct ChangesAfterSending {
    // One log line (ending in a line break) for each sent file that changed
    // since it was read for its upload; it is not sent again, as the cloud
    // already holds its night. Or a line that says the record could not be used.
    QString lines;
    // The keys of the sent files that are not looked at, last written before
    // the window: nothing about them can change any more.
    QStringList settled;
    // The looks to keep: the new one of each changed file, and a first one of
    // each sent without a look kept.
    JournalEntries renewed;
};

// Looks at the sent files among those found for changes since they were
// read for their upload, by the looks `journal` holds for them. Only files
// written within the last `daysChangesAreLookedFor` days are looked at, and
// those sent without a look kept, which get their first one quietly. Touches
// only the files, so it may run on a worker. Never throws.
ChangesAfterSending changesAfterSending(const QList<SleepLogFile>& found, const QSet<QString>& sent,
                                        const QHash<QString, JournalEntry>& journal);

// Keeps the new looks, so that each change is told once. Never throws: yields
// a line (ending in a line break) that says the record could not keep them,
// or nothing.
QString keepLooksAfterSending(SQLite::Database& record, const JournalEntries& renewed);

}  // namespace nocturna
