#include "sim/standin/request_recorder.h"

#include <stdexcept>
#include <string_view>

namespace nocturna::sim {
namespace {

bool isSecretKey(std::string_view key) {
    return key == "pw" || key == "token" || key == "accesstoken";
}

// A null secret stays null: whether the client sent one at all is worth seeing.
nlohmann::ordered_json masked(const nlohmann::ordered_json& value) {
    if (value.is_array()) {
        auto copy = nlohmann::ordered_json::array();
        for (const auto& item : value) copy.push_back(masked(item));
        return copy;
    }
    if (!value.is_object()) return value;
    auto copy = nlohmann::ordered_json::object();
    for (const auto& [key, item] : value.items())
        copy[key] = isSecretKey(key) && !item.is_null() ? nlohmann::ordered_json(RequestRecorder::mask) : masked(item);
    return copy;
}

} // namespace

RequestRecorder::RequestRecorder(const std::filesystem::path& file) {
    if (file.empty()) return;
    out_.open(file, std::ios::app);
    if (!out_) throw std::runtime_error("cannot open the record file " + file.string());
}

void RequestRecorder::record(const ReceivedRequest& request) {
    auto line = request.toJson();
    const std::lock_guard lock(mutex_);
    if (out_.is_open()) {
        auto onDisk = line;
        onDisk["body"] = masked(line["body"]);
        out_ << onDisk.dump() << '\n' << std::flush;
    }
    requests_.push_back(std::move(line));
}

nlohmann::ordered_json RequestRecorder::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace nocturna::sim
