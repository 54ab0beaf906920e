#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

namespace nocturna {

// A configuration value that is missing where it is required, or of the wrong type.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The packaged configuration. Every field is optional; the readers decide
// which ones they require (see require()).
struct DefaultConfig {
    std::optional<QString> id;
    std::optional<QString> pw;
    std::optional<QString> officeCode;
    std::optional<qint64> toSleepThreshold;
    std::optional<bool> logsIsAutoScanning;
    std::optional<qint64> logsAutoScanningMinute;
    std::optional<bool> stateInfoIsAutoScanning;
    std::optional<qint64> stateInfoAutoScanningMinute;
    std::optional<qint64> cmdInfoInterval;

    // Reads the nine keys; a missing key or null leaves the field absent, a
    // value of another type or out of its range throws ConfigError naming the
    // key. Ranges: scan minutes 1 to 10080 (a week), `toSleepThreshold` 1 to
    // 1440 (a day), `cmdInfoInterval` 0 or more.
    static DefaultConfig fromJson(const nlohmann::ordered_json& object);
    nlohmann::ordered_json toJson() const;
};

// The value of a required field, or a ConfigError that names its key.
template <typename T>
const T& require(const std::optional<T>& field, const char* key) {
    if (!field) {
        throw ConfigError(std::string("the configuration has no value for \"") + key + "\"");
    }
    return *field;
}

}  // namespace nocturna
