/*
 * Describes a sensor to register as optional texts, which the caller fills in before calling
 * toJson.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace nocturna {

// One sensor to register.
struct SensorRegistration {
    std::optional<QString> officeCode;
    std::optional<QString> sensorId;
    std::optional<QString> sensorKnd = QStringLiteral("001");
    // Starts as an empty text, not as absent, so it is written as "" and not null.
    std::optional<QString> sensorUname = QString();
    std::optional<QString> sensorRname = QString();

    nlohmann::ordered_json toJson() const;
};

}  // namespace nocturna
