/*
 * Reads the parameters of one sensor from JSON and writes them back under the same keys.
 * SensorParameters handles the outer entry and hands the nested "statics_param" object to
 * StaticsParam. Each level first checks that it was given an object, then reads its texts, and the
 * first bad value ends the whole read with an exception.
 */
#include "app/payloads/sensor_parameters.h"

#include "app/payloads/json_fields.h"

#include <stdexcept>

namespace nocturna {
namespace {

// find() on a number or a list simply reports no match, so without this check such a value would
// read as a record with every field absent. `what` opens the error message.
void requireObject(const nlohmann::ordered_json& json, const char* what) {
    if (!json.is_object()) {
        throw std::runtime_error(std::string(what) + " must be a JSON object, found " + json.dump());
    }
}

}  // namespace

StaticsParam StaticsParam::fromJson(const nlohmann::ordered_json& json) {
    requireObject(json, "\"statics_param\"");
    StaticsParam param;
    // For example {"start_time": "22:00", "end_time": null} sets startTime and leaves the other
    // four absent, while a start_time of 22 throws.
    param.startTime = optionalText(json, "start_time");
    param.endTime = optionalText(json, "end_time");
    param.awakhalfTime = optionalText(json, "awakhalf_time");
    param.analysisTime = optionalText(json, "analysis_time");
    param.analysisKnd = optionalText(json, "analysis_knd");
    return param;
}

nlohmann::ordered_json StaticsParam::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Absent fields become null instead of being left out, so the object has all five keys
    // whatever was read.
    json["start_time"] = textOrNull(startTime);
    json["end_time"] = textOrNull(endTime);
    json["awakhalf_time"] = textOrNull(awakhalfTime);
    json["analysis_time"] = textOrNull(analysisTime);
    json["analysis_knd"] = textOrNull(analysisKnd);
    return json;
}

SensorParameters SensorParameters::fromJson(const nlohmann::ordered_json& json) {
    requireObject(json, "a parameter entry");
    SensorParameters model;
    model.sensorId = optionalText(json, "sensor_id");
    model.sensorKnd = optionalText(json, "sensor_knd");
    // Unlike the texts, this key has to be there: a missing one throws here, and a null one throws
    // in StaticsParam::fromJson because null is not an object.
    const auto statics = json.find("statics_param");
    if (statics == json.end()) {
        throw std::runtime_error("a parameter entry has no \"statics_param\"");
    }
    model.staticsParam = StaticsParam::fromJson(*statics);
    return model;
}

nlohmann::ordered_json SensorParameters::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["sensor_id"] = textOrNull(sensorId);
    json["sensor_knd"] = textOrNull(sensorKnd);
    json["statics_param"] = staticsParam.toJson();
    return json;
}

}  // namespace nocturna
