#pragma once

#include <QByteArray>
#include <vector>

#include "sim/sample_data/sensor_roster.h"

namespace nocturna::sim {

// The state-info document: root "NemuriScanStateInfo", one element per sensor with
// "SerialNumber", "Name" and "Memo", Shift_JIS encoded.
QByteArray stateDocument(const std::vector<SensorInfo>& sensors);

}  // namespace nocturna::sim
