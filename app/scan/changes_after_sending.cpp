/*
 * Compares the stamp kept for each sent file with the one on disk now, and sorts out which files
 * are settled and which need a new stamp. The new stamps take effect only once the second function
 * has written them to the journal.
 */
#include "app/scan/changes_after_sending.h"

namespace nocturna {

ChangesAfterSending changesAfterSending(const QList<SleepLogFile>& found, const QSet<QString>& sent,
                                        const QHash<QString, JournalEntry>& journal) {
    ChangesAfterSending changes;
    const QDateTime since = changesLookedForSince();
    for (const SleepLogFile& file : found) {
        if (!sent.contains(file.key)) {
            continue;
        }
        const auto kept = journal.constFind(file.key);
        const bool hasStamp = kept != journal.constEnd() && kept->state == SleepLogState::sent;
        // Without a kept stamp even an old file goes on, to get its first one.
        if (hasStamp && kept->stamp.modified < since) {
            changes.settled.append(file.key);
            continue;
        }
        const std::optional<SleepLogFileStamp> stamp = SleepLogFileStamp::of(file.path());
        // A file that yields no stamp is skipped, so its old entry stands for the next look.
        if (!stamp || (hasStamp && kept->stamp == *stamp)) {
            continue;
        }
        if (hasStamp) {
            changes.lines += QStringLiteral("changed after it was sent, not sent again: ") + file.listedPath() + '\n';
        }
        changes.renewed.append({file.key, JournalEntry{.state = SleepLogState::sent, .stamp = *stamp, .cause = {}}});
    }
    return changes;
}

QString keepLooksAfterSending(SQLite::Database& record, const JournalEntries& renewed) {
    try {
        keepJournalEntries(record, renewed);
    } catch (const std::exception& error) {
        return QStringLiteral("cannot check sent files for changes: ") + QString::fromUtf8(error.what()) + '\n';
    }
    return {};
}

}  // namespace nocturna
