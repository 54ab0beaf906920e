#pragma once

#include "app/http_tools/form/iot_sensor01_analysis_form.h"
#include "app/http_tools/model/iot_sensor01_parameter_model.h"
#include "app/tools/sleep_log/sleep_log_error.h"
#include "app/tools/sleep_log/sleep_log_reader.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace nocturna {

// What the analysis of one sleep-log file gave: the record or nothing, or the
// failure, and in either case the console lines written on the way, in the
// order they were written (those before a failure included).
struct SleepLogAnalysis {
    std::optional<IotSensor01AnalysisForm> record;
    std::optional<SleepLogError> error;
    QStringList consoleLines;
};

// Reads one sleep-log file, finds its sensor's serial number and analysis
// parameters in `parameterModels` (sensor id to parameters), and makes that
// sensor's daily analysis: the standard one without (complete) parameters or
// for kind "01", the extended one for kind "02", none for "00" or any other
// kind. `toSleepThreshold` is the configuration's value, `now` the clock read
// for the analysis date, `decodeShiftJis` the conversion of a file that is not
// UTF-8. Everything it needs comes in by value and it touches
// no state of the process, so that each call can run on any thread. Never
// throws: a failure is a SleepLogError naming the file, the row and field
// where that applies, and the reason.
SleepLogAnalysis analyseSleepLogFile(QString path, QHash<QString, IotSensor01ParameterModel> parameterModels,
                                     std::optional<qint64> toSleepThreshold, QDateTime now,
                                     ShiftJisDecoder decodeShiftJis);

}  // namespace nocturna
