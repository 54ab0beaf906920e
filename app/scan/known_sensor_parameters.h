#pragma once

#include "app/payloads/sensor_parameters.h"

#include <QHash>
#include <QString>

namespace nocturna {

// The parameters the cloud service returned for each sensor id, kept for the
// whole run and read by the sleep-log analyses.
QHash<QString, SensorParameters>& knownSensorParameters();

}  // namespace nocturna
