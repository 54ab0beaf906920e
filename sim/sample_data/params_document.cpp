/*
 * Turns the sensor roster into JSON text, one object per serial, and keeps the roster's order
 * because ordered_json holds keys as inserted.
 */
#include "sim/sample_data/params_document.h"

#include <nlohmann/json.hpp>

namespace nocturna::sim {

QByteArray paramsDocument(const std::vector<SensorInfo>& sensors) {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    for (const SensorInfo& sensor : sensors) {
        const StaticsParams& params = sensor.params;
        // Assignment through operator[] means that a repeated serial would replace the earlier
        // entry's parameters, not add a second key.
        document[sensor.serial.toStdString()] = {{"start_time", params.startTime.toStdString()},
                                                 {"end_time", params.endTime.toStdString()},
                                                 {"awakhalf_time", params.awakhalfTime.toStdString()},
                                                 {"analysis_time", params.analysisTime.toStdString()},
                                                 {"analysis_knd", params.analysisKnd.toStdString()}};
    }
    return QByteArray::fromStdString(document.dump(2) + "\n");
}

}  // namespace nocturna::sim
