#include "app/scan/known_sensor_parameters.h"

namespace nocturna {

QHash<QString, IotSensor01ParameterModel>& savedIotSensor01ParameterModels() {
    static QHash<QString, IotSensor01ParameterModel> models;
    return models;
}

}  // namespace nocturna
