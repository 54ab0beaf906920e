#pragma once

#include <QStringList>

#include "sim/sample_data/sample_data.h"

namespace nocturna::sim {

// What the generator accepts for each whole number. The upper limits are far
// above what a demo or a benchmark needs and catch a slipped digit.
struct Limits {
    int least;
    int most;
};
inline constexpr Limits kSensorLimits{1, 10000};
inline constexpr Limits kDayLimits{1, 366};
// Ten years of nightly files: a benchmark of five years' history writes 1,820.
inline constexpr Limits kFileLimits{1, 3660};
inline constexpr Limits kAlarmLimits{0, 1000000};

inline constexpr char kUsage[] =
    "usage: nocturna-sample-data OUT --sensors N --days D --seed S "
    "[--files-per-sensor F] [--alarms A] [--first-day yyyy-MM-dd]";

// Reads the generator's arguments (without the program name). Throws std::invalid_argument
// with a one-line message for anything missing, unknown or out of range.
SampleDataOptions parseCommandLine(const QStringList& arguments);

}  // namespace nocturna::sim
