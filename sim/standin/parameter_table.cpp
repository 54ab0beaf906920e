/*
 * Looks up analysis parameters per sensor in a JSON file, with fixed defaults for sensors it does
 * not list. The constructor loads the file just to fail early on a bad one and keeps only the
 * path; each later lookup loads and checks it afresh.
 */
#include "sim/standin/parameter_table.h"

#include <fstream>
#include <stdexcept>

namespace nocturna::sim {

ParameterTable::ParameterTable(std::filesystem::path file) : file_(std::move(file)) { load(); }

std::vector<nlohmann::ordered_json> ParameterTable::staticsParamsFor(const std::vector<std::string>& sensorIds) const {
    std::vector<nlohmann::ordered_json> params;
    if (sensorIds.empty()) return params;
    const auto table = load();
    params.reserve(sensorIds.size());
    for (const auto& sensorId : sensorIds) {
        const auto entry = table.find(sensorId);
        // An entry is used as it stands and not merged with the defaults: one holding just
        // "start_time" comes back with that single key.
        params.push_back(entry == table.end() ? defaultStaticsParam() : *entry);
    }
    return params;
}

nlohmann::ordered_json ParameterTable::defaultStaticsParam() {
    return {{"start_time", "2000"},
            {"end_time", "0600"},
            {"awakhalf_time", "10"},
            {"analysis_time", "0800"},
            {"analysis_knd", "01"}};
}

nlohmann::ordered_json ParameterTable::load() const {
    // Without a file the table is empty, so every sensor falls through to the defaults.
    if (file_.empty()) return nlohmann::ordered_json::object();
    std::ifstream in(file_);
    if (!in) throw std::runtime_error("cannot open the parameters file " + file_.string());
    auto table = nlohmann::ordered_json::parse(in, nullptr, false);
    if (table.is_discarded()) throw std::runtime_error("the parameters file " + file_.string() + " is not valid JSON");
    if (!table.is_object())
        throw std::runtime_error("the parameters file " + file_.string() + " must hold an object of sensor ids");
    // Checks every entry, so one malformed sensor fails the whole load even when it was not asked
    // for.
    for (const auto& [sensorId, params] : table.items()) {
        if (!params.is_object())
            throw std::runtime_error("the parameters of sensor " + sensorId + " in " + file_.string() +
                                     " are not an object");
    }
    return table;
}

}  // namespace nocturna::sim
