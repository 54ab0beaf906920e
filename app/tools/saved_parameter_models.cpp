/*
 * Holds one table of parameter models, created empty and shared by reference.
 */
#include "app/tools/saved_parameter_models.h"

namespace nocturna {

QHash<QString, IotSensor01ParameterModel>& savedIotSensor01ParameterModels() {
    static QHash<QString, IotSensor01ParameterModel> models;
    return models;
}

}  // namespace nocturna
