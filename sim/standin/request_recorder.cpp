#include "sim/standin/request_recorder.h"

#include "app/cloud/secrets_masked.h"

#include <stdexcept>
#include <utility>

namespace nocturna::sim {

RequestRecorder::RequestRecorder(const std::filesystem::path& file) {
    if (file.empty()) return;
    out_.open(file, std::ios::app);
    if (!out_) throw std::runtime_error("cannot open the record file " + file.string());
}

void RequestRecorder::record(const ReceivedRequest& request) {
    auto line = request.toJson();
    const std::lock_guard lock(mutex_);
    if (out_.is_open()) {
        // The line's own keys are no secrets, so masking the whole line masks the body's.
        const SecretsMasked masked(line, mask, MaskedFields::secrets);
        out_ << line.dump() << '\n' << std::flush;
    }
    requests_.push_back(std::move(line));
}

nlohmann::ordered_json RequestRecorder::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace nocturna::sim
