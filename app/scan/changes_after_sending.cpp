#include "app/scan/changes_after_sending.h"

#include "app/record/sent_sleep_log_stamps.h"

#include <utility>

namespace nocturna {

ChangesAfterSending changesAfterSending(SQLite::Database& record, const QList<SleepLogFile>& found,
                                        const QSet<QString>& sent) {
    ChangesAfterSending changes;
    try {
        QList<const SleepLogFile*> sentFiles;
        QStringList sentKeys;
        for (const SleepLogFile& file : found) {
            if (sent.contains(file.key)) {
                sentFiles.append(&file);
                sentKeys.append(file.key);
            }
        }
        const QHash<QString, SleepLogFileStamp> kept = sentStampsAmong(record, sentKeys);
        const QDateTime since = changesLookedForSince();
        QList<std::pair<QString, SleepLogFileStamp>> renewed;
        for (const SleepLogFile* file : sentFiles) {
            const auto keptStamp = kept.constFind(file->key);
            const bool hasStamp = keptStamp != kept.constEnd();
            if (hasStamp && keptStamp->modified < since) {
                changes.settled.append(file->key);
                continue;
            }
            const std::optional<SleepLogFileStamp> stamp = SleepLogFileStamp::of(file->path());
            if (!stamp || (hasStamp && *keptStamp == *stamp)) {
                continue;
            }
            if (hasStamp) {
                changes.lines +=
                    QStringLiteral("changed after it was sent, not sent again: ") + file->listedPath() + '\n';
            }
            renewed.append({file->key, *stamp});
        }
        keepSentStamps(record, renewed);
    } catch (const std::exception& error) {
        changes.lines +=
            QStringLiteral("cannot check sent files for changes: ") + QString::fromUtf8(error.what()) + '\n';
    }
    return changes;
}

}  // namespace nocturna
