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
NightAnalysis sleepLogProcess(std::span<const DailyLogView> sleepList, NightAnalysis record,
                              const SensorParameters& parameters, std::optional<qint64> toSleepThreshold);
NightAnalysis sleepLogProcess(const std::vector<DailyLogModel>& sleepList, NightAnalysis record,
                              const SensorParameters& parameters, std::optional<qint64> toSleepThreshold);

// The daytime minutes of sleep: the samples of state "2".
NightAnalysis dayTimeLogProcess(std::span<const DailyLogView> dayTimeList, NightAnalysis record);
NightAnalysis dayTimeLogProcess(const std::vector<DailyLogModel>& dayTimeList, NightAnalysis record);

}  // namespace nocturna
