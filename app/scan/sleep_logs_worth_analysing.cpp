#include "app/scan/sleep_logs_worth_analysing.h"

#include "app/scan/changes_after_sending.h"
#include "app/sleep_log/sleep_log_analysis.h"

namespace nocturna {
namespace {

bool stillWithoutRecord(const SleepLogFile& file, const LookWithoutRecord& kept,
                        const QHash<QString, SensorParameters>& parameters) {
    const auto sensor = parameters.constFind(kept.cause.sensor);
    if (sensor == parameters.constEnd() || kindWithoutRecord(*sensor) != kept.cause.kind) {
        return false;
    }
    return SleepLogFileStamp::of(file.path()) == kept.stamp;
}

}  // namespace

SleepLogsWorthAnalysing sleepLogsWorthAnalysing(SQLite::Database& record, const QList<SleepLogFile>& unsent,
                                                const QHash<QString, SensorParameters>& parameters) {
    const QHash<QString, LookWithoutRecord> kept = looksWithoutRecordAmong(record, sleepLogKeys(unsent));
    const QDateTime since = changesLookedForSince();
    SleepLogsWorthAnalysing worth;
    for (const SleepLogFile& file : unsent) {
        const auto look = kept.constFind(file.key);
        if (look == kept.constEnd() || !stillWithoutRecord(file, *look, parameters)) {
            worth.files.append(file);
        } else if (look->stamp.modified < since) {
            worth.settled.append(file.key);
        }
    }
    return worth;
}

QString keepLooksWithoutRecordOfPass(SQLite::Database& record,
                                     const QList<std::pair<QString, LookWithoutRecord>>& looks) {
    try {
        keepLooksWithoutRecord(record, looks);
    } catch (const std::exception& error) {
        return QStringLiteral("\nfiles that gave no record will be analysed again, their looks are not kept: ") +
               QString::fromUtf8(error.what());
    }
    return {};
}

}  // namespace nocturna
