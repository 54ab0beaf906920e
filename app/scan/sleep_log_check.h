#pragma once

#include "app/documents/sleep_log_files.h"
#include "app/documents/sleep_log_listing_memo.h"
#include "app/payloads/sensor_parameters.h"
#include "app/record/sleep_log_journal.h"
#include "app/scan/changes_after_sending.h"
#include "app/scan/sleep_logs_worth_analysing.h"

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>

namespace nocturna {

// What the check of a cycle takes to look at the sleep-log folder, as values,
// so that the look runs on a file worker: listing years of files, looking
// their keys up and looking at the files that may have changed all grow with
// history, and the window must not wait for them.
struct SleepLogCheckInputs {
    QString logFolder;
    QChar pathSeparator;
    // The run's listings so far; the look's own comes back in its result.
    SleepLogListingMemo memo;
    // The passes' clock, for the memo's full walks.
    QDateTime now;
    // The record is read through a connection of the look's own.
    QString recordPath;
    // Keys of sleep-log files kept beside the record: they count as sent.
    QStringList fileKeysAside;
    QHash<QString, SensorParameters> parameters;
};

// What the look found, kept small: what grows with history stays on the
// worker, and is freed there.
struct SleepLogLook {
    // The memo with this listing, and with the files the look settled; the
    // run keeps it for the next cycle.
    SleepLogListingMemo memo;
    // The listed files the record does not hold as sent, in listing order,
    // and the journal's entries of them.
    QList<SleepLogFile> unsent;
    QHash<QString, JournalEntry> journal;
    // What the look found of the sent files: log lines and looks to keep.
    QString changeLines;
    JournalEntries renewedLooks;
    // The unsent files worth analysing with the parameters given.
    QList<SleepLogFile> worthAnalysing;
    // Set when the folder could not be listed or the record could not be read:
    // the rest is empty.
    std::exception_ptr failure;
};

// Lists the log folder, looks the listed files up in the record and at the
// files that may have changed, and settles in the memo the files there is
// nothing more to do with for now. Touches no state of the program, so it may
// run on a file worker. Never throws: a failure comes back in the result.
SleepLogLook lookAtSleepLogFolder(SleepLogCheckInputs inputs);

}  // namespace nocturna
