#pragma once

#include "app/payloads/sensor_parameters.h"
#include "app/sleep_log/sleep_log.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace nocturna {

// The night and the preceding day of one extended analysis. All four bounds
// are exclusive; the night ends on the last day of the log's period.
struct SleepWindows {
    QDateTime startHour;
    QDateTime endHour;
    QDateTime dayTimeStartHour;
    QDateTime dayTimeEndHour;

    bool inNight(qint64 msecs) const { return startMsecs < msecs && msecs < endMsecs; }
    bool inDayTime(qint64 msecs) const { return dayTimeStartMsecs < msecs && msecs < dayTimeEndMsecs; }

    qint64 startMsecs = 0;
    qint64 endMsecs = 0;
    qint64 dayTimeStartMsecs = 0;
    qint64 dayTimeEndMsecs = 0;
};

// Builds the windows from row 1 and the sensor's "HHmm" start and end times.
// None when row 1 is not a period row (a number, no "測定期間:", a period that
// does not split in two). Throws SleepLogError naming `path` when a time is
// shorter than four characters or a clock time or the period end cannot be
// read.
std::optional<SleepWindows> sleepWindows(const QString& path, const SleepLogRow& periodRow,
                                         const StaticsParam& statics);

// The console line that shows the four bounds, written once they are built.
QString windowsConsoleLine(const SleepWindows& windows);

}  // namespace nocturna
