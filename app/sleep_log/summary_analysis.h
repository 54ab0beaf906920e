#pragma once

#include "app/payloads/night_analysis.h"
#include "app/sleep_log/sleep_log.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace nocturna {

// The daily analysis of kind "01": a copy of the last day of the summary that
// the sensor system itself wrote into the log, dated `now` (the clock read when
// the analysis starts). None when row 1 is not a period row or its period does
// not split in two; throws SleepLogError (naming `path`) for a log it cannot
// read. Used by analyseSleepLogFile only.
std::optional<NightAnalysis> csvNormalInfo(const QString& path, const SleepLog& log, const QDateTime& now);

}  // namespace nocturna
