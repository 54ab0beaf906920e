#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

namespace nocturna {

// A configuration value that is missing where it is required, of the wrong
// type or out of range, or a configuration that is not a JSON object. Names
// the key (empty for the whole configuration), never the value: it may be the
// password.
class ConfigError : public std::runtime_error {
public:
    enum class Fault { missing, wrongType, outOfRange, notAnObject };

    ConfigError(Fault fault, std::string key, const std::string& message)
        : std::runtime_error(message), fault_(fault), key_(std::move(key)) {}

    Fault fault() const { return fault_; }
    const std::string& key() const { return key_; }

private:
    Fault fault_;
    std::string key_;
};

// The packaged configuration. Every field is optional; the readers decide
// which ones they require (see require()).
struct Configuration {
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
    static Configuration fromJson(const nlohmann::ordered_json& object);
    nlohmann::ordered_json toJson() const;
};

// The value of a required field, or a ConfigError that names its key.
template <typename T>
const T& require(const std::optional<T>& field, const char* key) {
    if (!field) {
        throw ConfigError(ConfigError::Fault::missing, key,
                          std::string("the configuration has no value for \"") + key + "\"");
    }
    return *field;
}

}  // namespace nocturna
