#include "sim/standin/parameter_table.h"

#include <fstream>
#include <stdexcept>

namespace nocturna::sim {

ParameterTable::ParameterTable(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

nlohmann::ordered_json ParameterTable::staticsParamFor(const std::string& sensorId) const {
    const auto table = load();
    const auto entry = table.find(sensorId);
    return entry == table.end() ? defaultStaticsParam() : *entry;
}

nlohmann::ordered_json ParameterTable::defaultStaticsParam() {
    return {{"start_time", "2000"},
            {"end_time", "0600"},
            {"awakhalf_time", "10"},
            {"analysis_time", "0800"},
            {"analysis_knd", "01"}};
}

nlohmann::ordered_json ParameterTable::load() const {
    if (file_.empty()) return nlohmann::ordered_json::object();
    std::ifstream in(file_);
    if (!in) throw std::runtime_error("cannot open the parameters file " + file_.string());
    auto table = nlohmann::ordered_json::parse(in, nullptr, false);
    if (table.is_discarded()) throw std::runtime_error("the parameters file " + file_.string() + " is not valid JSON");
    if (!table.is_object())
        throw std::runtime_error("the parameters file " + file_.string() + " must hold an object of sensor ids");
    for (const auto& [sensorId, params] : table.items()) {
        if (!params.is_object())
            throw std::runtime_error("the parameters of sensor " + sensorId + " in " + file_.string() +
                                     " are not an object");
    }
    return table;
}

} // namespace nocturna::sim
