#include "app/scan/changes_after_sending.h"

#include "app/record/sent_sleep_log_stamps.h"

#include <utility>

namespace nocturna {

QString changesAfterSending(SQLite::Database& record, const QList<SleepLogFile>& found, const QSet<QString>& sent) {
    QString lines;
    try {
        // File times are the file system's, so they are compared with the real clock.
        const QDateTime since = QDateTime::currentDateTimeUtc().addDays(-daysChangesAreLookedFor);
        const QHash<QString, SleepLogFileStamp> recent = sentStampsChangedSince(record, since);
        const QSet<QString> withoutStamp = sentKeysWithoutStamp(record);
        QList<std::pair<QString, SleepLogFileStamp>> renewed;
        for (const SleepLogFile& file : found) {
            const auto keptStamp = recent.constFind(file.key);
            const bool lookedAt = keptStamp != recent.constEnd() || withoutStamp.contains(file.key);
            if (!lookedAt || !sent.contains(file.key)) {
                continue;
            }
            const std::optional<SleepLogFileStamp> stamp = SleepLogFileStamp::of(file.path);
            if (!stamp || (keptStamp != recent.constEnd() && *keptStamp == *stamp)) {
                continue;
            }
            if (keptStamp != recent.constEnd()) {
                lines += QStringLiteral("changed after it was sent, not sent again: ") + file.listedPath + '\n';
            }
            renewed.append({file.key, *stamp});
        }
        keepSentStamps(record, renewed);
    } catch (const std::exception& error) {
        lines += QStringLiteral("cannot check sent files for changes: ") + QString::fromUtf8(error.what()) + '\n';
    }
    return lines;
}

}  // namespace nocturna
