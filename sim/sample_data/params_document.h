#pragma once

#include <QByteArray>
#include <vector>

#include "sim/sample_data/sensor_roster.h"

namespace nocturna::sim {

// The parameters the stand-in cloud hands out: a JSON object from sensor id to its
// statics_param object ("start_time", "end_time", "awakhalf_time", "analysis_time",
// "analysis_knd", in this order), UTF-8.
QByteArray paramsDocument(const std::vector<SensorInfo>& sensors);

}  // namespace nocturna::sim
