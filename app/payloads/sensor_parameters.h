#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace nocturna {

// The analysis settings the cloud service keeps for one sensor.
struct StaticsParam {
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<QString> awakhalfTime;
    std::optional<QString> analysisTime;
    std::optional<QString> analysisKnd;

    // Throws when `json` is not an object or a field is neither text nor null.
    static StaticsParam fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

// One sensor's parameters as the parameter endpoint returns them.
struct SensorParameters {
    std::optional<QString> sensorId;
    std::optional<QString> sensorKnd;
    StaticsParam staticsParam;

    // Throws when `json` is not an object or its "statics_param" is not an object.
    static SensorParameters fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

}  // namespace nocturna
