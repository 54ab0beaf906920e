#pragma once

#include "app/documents/sleep_log_files.h"
#include "app/payloads/sensor_parameters.h"
#include "app/record/sleep_log_journal.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace SQLite {
class Database;
}

namespace nocturna {

// The unsent files an analysis could turn into a night, in their order: all
// but those analysed to no record before that look as they did then and
// whose sensor's parameters still make no record with the same kind.
struct SleepLogsWorthAnalysing {
    QList<SleepLogFile> files;
    // The keys of the files passed over that were last written before the
    // window in which files are looked at for changes: unless their sensor's
    // kind changes, there is nothing more to do with them.
    QStringList settled;
};

// The files of `files` whose keys `sent` does not hold, in their order.
QList<SleepLogFile> sleepLogsNotSent(const QList<SleepLogFile>& files, const QSet<QString>& sent);

// `journal` holds the entries of (at least) these files; `parameters` are
// the sensors' parameters as the analyses would take them.
SleepLogsWorthAnalysing sleepLogsWorthAnalysing(const QHash<QString, JournalEntry>& journal,
                                                const QList<SleepLogFile>& unsent,
                                                const QHash<QString, SensorParameters>& parameters);

// Keeps the looks of the files of a pass that gave no record. Never throws: a
// record that cannot keep them only costs their analysis again next pass.
// Yields a log line (after a line break) that says so, or nothing.
QString keepLooksWithoutRecordOfPass(SQLite::Database& record, const JournalEntries& looks);

}  // namespace nocturna
