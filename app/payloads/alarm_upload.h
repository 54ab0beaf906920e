/*
 * Holds the fields of one alarm and turns them into JSON.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace nocturna {

// One alarm to upload.
struct AlarmUpload {
    std::optional<QString> sensorId;
    // Preset, like the threshold and the condition: an alarm that leaves these alone is sent with
    // "001", "1" and "0".
    std::optional<QString> sensorKnd = QStringLiteral("001");
    std::optional<QString> alertDate;
    std::optional<QString> alertKnd;
    std::optional<QString> alertKndId;
    std::optional<QString> alertThreshold = QStringLiteral("1");
    std::optional<QString> alertCondition = QStringLiteral("0");

    nlohmann::ordered_json toJson() const;
};

}  // namespace nocturna
