#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace nocturna::sim {

// The analysis parameters the service hands out per sensor. They come from a
// JSON file (sensor id -> "statics_param" object) that is read again on each
// lookup, so a test may change them while the service runs; a sensor missing
// from it, or no file at all, gets the default parameters.
class ParameterTable {
public:
    // Throws std::runtime_error when a file is given and cannot be read as such a table.
    explicit ParameterTable(std::filesystem::path file);

    // Throws std::runtime_error when the file has become unreadable.
    nlohmann::ordered_json staticsParamFor(const std::string& sensorId) const;

    // Standard analysis over the night from 20:00 to 06:00.
    static nlohmann::ordered_json defaultStaticsParam();

private:
    nlohmann::ordered_json load() const;

    std::filesystem::path file_;
};

} // namespace nocturna::sim
