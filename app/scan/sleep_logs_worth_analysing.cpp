/*
 * Narrows the listed files to those worth an analysis: the sent ones drop out first, then those
 * whose journal entry still matches both the file and its sensor's parameters. The entries
 * compared here are the ones kept after an earlier pass, and a file without one is analysed.
 */
#include "app/scan/sleep_logs_worth_analysing.h"

#include "app/scan/changes_after_sending.h"
#include "app/sleep_log/sleep_log_analysis.h"

namespace nocturna {
namespace {

bool stillWithoutRecord(const SleepLogFile& file, const JournalEntry& kept,
                        const QHash<QString, SensorParameters>& parameters) {
    // A sensor missing from the parameters leaves its kind unknown, so the file counts as worth
    // analysing. The stamp is taken last, only when the kind still matches.
    const auto sensor = parameters.constFind(kept.cause.sensor);
    if (sensor == parameters.constEnd() || kindWithoutRecord(*sensor) != kept.cause.kind) {
        return false;
    }
    return SleepLogFileStamp::of(file.path()) == kept.stamp;
}

}  // namespace

QList<SleepLogFile> sleepLogsNotSent(const QList<SleepLogFile>& files, const QSet<QString>& sent) {
    QList<SleepLogFile> unsent;
    for (const SleepLogFile& file : files) {
        if (!sent.contains(file.key)) {
            unsent.append(file);
        }
    }
    return unsent;
}

SleepLogsWorthAnalysing sleepLogsWorthAnalysing(const QHash<QString, JournalEntry>& journal,
                                                const QList<SleepLogFile>& unsent,
                                                const QHash<QString, SensorParameters>& parameters) {
    const QDateTime since = changesLookedForSince();
    SleepLogsWorthAnalysing worth;
    for (const SleepLogFile& file : unsent) {
        const auto look = journal.constFind(file.key);
        if (look == journal.constEnd() || look->state != SleepLogState::withoutRecord ||
            !stillWithoutRecord(file, *look, parameters)) {
            worth.files.append(file);
        } else if (look->stamp.modified < since) {
            // The kept stamp was just found equal to the file's, so its time is the file's own. A
            // file changed since then goes into neither list: it is passed over now but compared
            // again next cycle.
            worth.settled.append(file.key);
        }
    }
    return worth;
}

QString keepLooksWithoutRecordOfPass(SQLite::Database& record, const JournalEntries& looks) {
    try {
        keepJournalEntries(record, looks);
    } catch (const std::exception& error) {
        // Returned as text so that the caller can add it to the pass's log and go on.
        return QStringLiteral("\nfiles that gave no record will be analysed again, their looks are not kept: ") +
               QString::fromUtf8(error.what());
    }
    return {};
}

}  // namespace nocturna
