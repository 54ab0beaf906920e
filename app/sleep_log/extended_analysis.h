#pragma once

#include "app/payloads/night_analysis.h"
#include "app/payloads/sensor_parameters.h"
#include "app/sleep_log/sleep_log.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace nocturna {

// The daily analysis of kind "02": the night ending on the last day of the
// log's period, computed from the per-minute states inside windows built from
// the sensor's parameters, sleep confirmed by `toSleepThreshold` samples and
// the record dated `now` (the clock read when the analysis starts). Appends
// the console line of the windows to `consoleLines` as soon as they are built,
// so that it is there even when the analysis fails afterwards. None when the
// log has no period row of its own or row 2 is a number; throws SleepLogError
// (naming `path`) for a log, parameters or threshold it cannot use. Used by
// analyseSleepLogFile only.
std::optional<NightAnalysis> csvVelmoraInfo(const QString& path, const SleepLog& log,
                                            const SensorParameters& parameters, std::optional<qint64> toSleepThreshold,
                                            const QDateTime& now, QStringList& consoleLines);

}  // namespace nocturna
