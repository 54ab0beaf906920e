#pragma once

#include "app/http_tools/form/iot_sensor01_analysis_form.h"
#include "app/http_tools/model/iot_sensor01_parameter_model.h"
#include "app/tools/sleep_log/sleep_log_analysis.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace nocturna {

// One sleep-log file's turn in a pass: its record (nothing when no analysis
// is made or the analysis gives none), or why it waits for a later pass.
struct SleepLogTurn {
    std::optional<IotSensor01AnalysisForm> record;
    std::optional<QString> waitReason;
    // The file as it was read, when it was read with a readiness.
    std::optional<SleepLogFileStamp> stamp;
};

// What an analysis made on a worker comes to on the loop thread: prints its
// console lines, then throws its failure or gives the turn.
SleepLogTurn takeSleepLogTurn(SleepLogAnalysis analysis);

// Analyses one sleep-log file (see analyseSleepLogFile) with the parameter
// map, threshold, clock reading and readiness its caller took, and prints the
// analysis' console lines. Throws a SleepLogError naming the file, the row and
// field where that applies, and the reason, after the lines written before
// the failure.
QCoro::Task<SleepLogTurn> csvInfo(QString path, QHash<QString, IotSensor01ParameterModel> parameterModels,
                                  std::optional<qint64> toSleepThreshold, QDateTime now,
                                  std::optional<SleepLogReadiness> readiness = std::nullopt);

}  // namespace nocturna
