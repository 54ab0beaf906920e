#pragma once

#include "app/http_tools/form/iot_sensor01_analysis_form.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace nocturna {

// Reads one sleep-log file, finds its sensor's serial number and analysis
// parameters, and makes that sensor's daily analysis: the standard one
// without (complete) parameters or for kind "01", the extended one for kind
// "02", none for "00" or any other kind. Completes with the record, with
// nothing when no analysis is made or the analysis gives none, or throws a
// SleepLogError naming the file, the row and field where that applies, and
// the reason.
QCoro::Task<std::optional<IotSensor01AnalysisForm>> csvInfo(QString path);

}  // namespace nocturna
