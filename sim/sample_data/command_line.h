#pragma once

#include <QStringList>

#include "sim/sample_data/sample_data.h"

namespace nocturna::sim {

inline constexpr char kUsage[] =
    "usage: nocturna-sample-data OUT --sensors N --days D --seed S "
    "[--files-per-sensor F] [--alarms A]";

// Reads the generator's arguments (without the program name). Throws std::invalid_argument
// with a one-line message for anything missing, unknown or out of range.
SampleDataOptions parseCommandLine(const QStringList& arguments);

}  // namespace nocturna::sim
