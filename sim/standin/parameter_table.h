#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace nocturna::sim {

// The analysis parameters the service hands out per sensor. They come from a
// JSON file (sensor id -> "statics_param" object) that is read again for each
// request, so a test may change them while the service runs; a sensor missing
// from it, or no file at all, gets the default parameters.
class ParameterTable {
public:
    // Throws std::runtime_error when a file is given and cannot be read as such a table.
    explicit ParameterTable(std::filesystem::path file);

    // The parameters of each sensor, in the order asked, from one reading of
    // the file. Throws std::runtime_error when the file has become unreadable.
    std::vector<nlohmann::ordered_json> staticsParamsFor(const std::vector<std::string>& sensorIds) const;

    // Standard analysis over the night from 20:00 to 06:00.
    static nlohmann::ordered_json defaultStaticsParam();

private:
    nlohmann::ordered_json load() const;

    std::filesystem::path file_;
};

}  // namespace nocturna::sim
