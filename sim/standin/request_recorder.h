#pragma once

#include "sim/standin/received_request.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace nocturna::sim {

// Keeps every received request in memory as it came (a refused one without its
// body), and appends each as one JSON line to the record file, flushed at once so another process can follow
// it. In the file the values of "pw", "token" and "accesstoken" are masked:
// no password or token is written to disk. Residents' names and notes stay
// as they came: the cloud's side needs them, and the record is how a run
// shows what reached it. Thread-safe.
class RequestRecorder {
public:
    // Throws std::runtime_error when a record file is given and cannot be opened.
    explicit RequestRecorder(const std::filesystem::path& file);

    void record(const ReceivedRequest& request);
    // A JSON array of ReceivedRequest::toJson, oldest first, secrets in clear.
    nlohmann::ordered_json requests() const;

    static constexpr const char* mask = "********";

private:
    mutable std::mutex mutex_;
    std::ofstream out_;
    nlohmann::ordered_json requests_ = nlohmann::ordered_json::array();
};

}  // namespace nocturna::sim
