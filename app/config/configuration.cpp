#include "app/config/configuration.h"

namespace nocturna {
namespace {

using Json = nlohmann::ordered_json;

// Sleep is confirmed within one night's samples, at most a day of minutes.
constexpr qint64 minutesPerDay = 24 * 60;
// Scans run at least once a week; the period stays far inside a timer's range.
constexpr qint64 minutesPerWeek = 7 * minutesPerDay;

const Json* valueOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// The value itself stays out of the message: it may be the password.
[[noreturn]] void wrongType(const char* key, const char* expected, const Json& value) {
    throw ConfigError(ConfigError::Fault::wrongType, key,
                      std::string("configuration key \"") + key + "\" must be " + expected + ", found " +
                          (value.is_number_float() ? "a real number" : value.type_name()));
}

std::optional<QString> readText(const Json& object, const char* key) {
    const Json* value = valueOf(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongType(key, "a text", *value);
    }
    return QString::fromStdString(value->get<std::string>());
}

// A whole number is one written without a fraction or exponent; the JSON
// reader keeps such numbers as integers and everything else as floating point.
std::optional<qint64> readWholeNumber(const Json& object, const char* key) {
    const Json* value = valueOf(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_number_integer()) {
        wrongType(key, "a whole number", *value);
    }
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
        wrongType(key, "a whole number in range", *value);
    }
    return value->get<qint64>();
}

// A whole number that must lie in [lowest, highest]: a scan period of 0 or of
// more minutes than a timer can count, a threshold no night can reach or a
// negative interval would each leave the program quietly doing the wrong thing.
std::optional<qint64> readWholeNumberIn(const Json& object, const char* key, qint64 lowest, qint64 highest) {
    const std::optional<qint64> value = readWholeNumber(object, key);
    if (value && (*value < lowest || *value > highest)) {
        throw ConfigError(
            ConfigError::Fault::outOfRange, key,
            std::string("configuration key \"") + key + "\" must be " +
                (highest == INT64_MAX ? "at least " + std::to_string(lowest)
                                      : "from " + std::to_string(lowest) + " to " + std::to_string(highest)) +
                ", found " + std::to_string(*value));
    }
    return value;
}

std::optional<bool> readTruth(const Json& object, const char* key) {
    const Json* value = valueOf(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        wrongType(key, "true or false", *value);
    }
    return value->get<bool>();
}

template <typename T>
Json orNull(const std::optional<T>& field) {
    return field ? Json(*field) : Json(nullptr);
}

Json orNull(const std::optional<QString>& field) { return field ? Json(field->toStdString()) : Json(nullptr); }

}  // namespace

Configuration Configuration::fromJson(const Json& object) {
    if (!object.is_object()) {
        throw ConfigError(ConfigError::Fault::notAnObject, std::string(),
                          std::string("the configuration must be a JSON object, found ") + object.type_name());
    }
    Configuration config;
    config.id = readText(object, "id");
    config.pw = readText(object, "pw");
    config.officeCode = readText(object, "officeCode");
    config.toSleepThreshold = readWholeNumberIn(object, "toSleepThreshold", 1, minutesPerDay);
    config.logsIsAutoScanning = readTruth(object, "logsIsAutoScanning");
    config.logsAutoScanningMinute = readWholeNumberIn(object, "logsAutoScanningMinute", 1, minutesPerWeek);
    config.stateInfoIsAutoScanning = readTruth(object, "stateInfoIsAutoScanning");
    config.stateInfoAutoScanningMinute = readWholeNumberIn(object, "stateInfoAutoScanningMinute", 1, minutesPerWeek);
    config.cmdInfoInterval = readWholeNumberIn(object, "cmdInfoInterval", 0, INT64_MAX);
    return config;
}

Json Configuration::toJson() const {
    Json json = Json::object();
    json["id"] = orNull(id);
    json["pw"] = orNull(pw);
    json["officeCode"] = orNull(officeCode);
    json["toSleepThreshold"] = orNull(toSleepThreshold);
    json["logsIsAutoScanning"] = orNull(logsIsAutoScanning);
    json["logsAutoScanningMinute"] = orNull(logsAutoScanningMinute);
    json["stateInfoIsAutoScanning"] = orNull(stateInfoIsAutoScanning);
    json["stateInfoAutoScanningMinute"] = orNull(stateInfoAutoScanningMinute);
    json["cmdInfoInterval"] = orNull(cmdInfoInterval);
    return json;
}

}  // namespace nocturna
