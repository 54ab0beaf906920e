#include "sim/standin/request_recorder.h"

#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace nocturna::sim {
namespace {

bool isSecretKey(std::string_view key) {
    return key == "pw" || key == "token" || key == "accesstoken";
}

// Swaps every secret of a value for the mask and back again when it ends, so
// the line for the file is written without a masked copy of a large body. A
// null secret stays null: whether the client sent one at all is worth seeing.
class SecretsMasked {
public:
    explicit SecretsMasked(nlohmann::ordered_json& value) {
        try {
            maskWithin(value);
        } catch (...) {
            restore();
            throw;
        }
    }
    ~SecretsMasked() { restore(); }
    SecretsMasked(const SecretsMasked&) = delete;
    SecretsMasked& operator=(const SecretsMasked&) = delete;

private:
    void restore() {
        for (auto& [place, secret] : swapped_) place->swap(secret);
        swapped_.clear();
    }

    void maskWithin(nlohmann::ordered_json& value) {
        if (value.is_array()) {
            for (auto& item : value) maskWithin(item);
            return;
        }
        if (!value.is_object()) return;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isSecretKey(it.key()) && !it.value().is_null()) {
                swapped_.emplace_back(&it.value(), nlohmann::ordered_json(RequestRecorder::mask));
                swapped_.back().first->swap(swapped_.back().second);
            } else {
                maskWithin(it.value());
            }
        }
    }

    std::vector<std::pair<nlohmann::ordered_json*, nlohmann::ordered_json>> swapped_;
};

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
        const SecretsMasked masked(line["body"]);
        out_ << line.dump() << '\n' << std::flush;
    }
    requests_.push_back(std::move(line));
}

nlohmann::ordered_json RequestRecorder::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace nocturna::sim
