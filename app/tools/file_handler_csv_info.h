#pragma once

#include "app/http_tools/form/iot_sensor01_analysis_form.h"
#include "app/http_tools/model/iot_sensor01_parameter_model.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace nocturna {

// Analyses one sleep-log file (see analyseSleepLogFile) with the parameter
// map, threshold and clock reading its caller took, and prints the analysis'
// console lines. Completes with the record, with nothing when no analysis is
// made or the analysis gives none, or throws a SleepLogError naming the file,
// the row and field where that applies, and the reason, after the lines
// written before the failure.
QCoro::Task<std::optional<IotSensor01AnalysisForm>> csvInfo(QString path,
                                                            QHash<QString, IotSensor01ParameterModel> parameterModels,
                                                            std::optional<qint64> toSleepThreshold, QDateTime now);

}  // namespace nocturna
