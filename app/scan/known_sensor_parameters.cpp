/*
 * Builds one table on the first call and hands every caller a reference to it.
 */
#include "app/scan/known_sensor_parameters.h"

namespace nocturna {

QHash<QString, SensorParameters>& knownSensorParameters() {
    static QHash<QString, SensorParameters> models;
    return models;
}

}  // namespace nocturna
