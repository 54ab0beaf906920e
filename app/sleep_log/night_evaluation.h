#pragma once

#include "app/payloads/night_analysis.h"
#include "app/payloads/sensor_parameters.h"
#include "app/sleep_log/daily_log_model.h"

#include <optional>
#include <span>
#include <vector>

namespace nocturna {

// Evaluates the night's samples in order and fills the sleep total, sleep and
// wake-up times, out-of-bed total and count, and awakening total and count.
// Sleep is confirmed by `toSleepThreshold` samples of state "2" (the
// configuration's value) and ended by `awakhalfTime` samples of other states.
// Throws when the threshold is not configured or `awakhalfTime` is needed and
// is not a decimal integer.
IotSensor01AnalysisForm sleepLogProcess(std::span<const DailyLogView> sleepList, IotSensor01AnalysisForm record,
                                        const IotSensor01ParameterModel& parameters,
                                        std::optional<qint64> toSleepThreshold);
IotSensor01AnalysisForm sleepLogProcess(const std::vector<DailyLogModel>& sleepList, IotSensor01AnalysisForm record,
                                        const IotSensor01ParameterModel& parameters,
                                        std::optional<qint64> toSleepThreshold);

// The daytime minutes of sleep: the samples of state "2".
IotSensor01AnalysisForm dayTimeLogProcess(std::span<const DailyLogView> dayTimeList, IotSensor01AnalysisForm record);
IotSensor01AnalysisForm dayTimeLogProcess(const std::vector<DailyLogModel>& dayTimeList,
                                          IotSensor01AnalysisForm record);

}  // namespace nocturna
