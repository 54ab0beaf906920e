/*
 * Turns one listing of the sleep-log folder into the work of a cycle. The listed keys are looked
 * up among the sent names and in the journal; from these come the changes of sent files, the
 * unsent files and, of those, the ones worth analysing. The memo passes through, taking the
 * listing and then two rounds of settled keys.
 */
#include "app/scan/sleep_log_check.h"

#include "app/record/record_file.h"
#include "app/record/sent_keys.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {
SleepLogLook lookAtSleepLogFolder(SleepLogCheckInputs inputs) {
    SleepLogLook look;
    look.memo = std::move(inputs.memo);
    QList<SleepLogFile> listed;
    QSet<QString> sent;
    QHash<QString, JournalEntry> journal;
    try {
        listed = listSleepLogFiles(inputs.pathSeparator, inputs.logFolder, look.memo, inputs.now);
        const QStringList keys = sleepLogKeys(listed);
        const std::unique_ptr<SQLite::Database> record = openRecordReader(inputs.recordPath);
        sent = sentFileNames(*record, keys);
        // Added before anything is derived from the sent names, so that a key kept aside does not
        // turn up as unsent and go to analysis again.
        for (const QString& key : inputs.fileKeysAside) {
            sent.insert(key);
        }
        journal = journalEntriesAmong(*record, keys);
    } catch (...) {
        // Both settle calls come after this return, so a failed look settles no file.
        look.failure = std::current_exception();
        return look;
    }
    ChangesAfterSending changes = changesAfterSending(listed, sent, journal);
    look.memo.settle(changes.settled, SleepLogListingMemo::Settled::forGood);
    look.changeLines = std::move(changes.lines);
    look.renewedLooks = std::move(changes.renewed);
    look.unsent = sleepLogsNotSent(listed, sent);
    for (const SleepLogFile& file : std::as_const(look.unsent)) {
        if (const auto entry = journal.constFind(file.key); entry != journal.constEnd()) {
            look.journal.insert(file.key, *entry);
        }
    }
    SleepLogsWorthAnalysing worth = sleepLogsWorthAnalysing(look.journal, look.unsent, inputs.parameters);
    // Weaker than the settling above: a new kind for the sensor can make such a file worth
    // analysing though the file itself did not change.
    look.memo.settle(worth.settled, SleepLogListingMemo::Settled::untilFullWalk);
    look.worthAnalysing = std::move(worth.files);
    return look;
}

}  // namespace nocturna
