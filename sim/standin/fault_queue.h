#pragma once

#include "sim/standin/fault_action.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace nocturna::sim {

// Fault actions waiting per path. Each request to a path takes the first
// action queued for it: first from the queue filled in-process, then from the
// faults file. The file (a JSON object: path -> array of actions) is read on
// every request and rewritten without the action taken, so another process
// can queue faults for a running service. Thread-safe.
class FaultQueue {
public:
    explicit FaultQueue(std::filesystem::path file);

    // Throws std::invalid_argument when the action is not a valid fault.
    void push(const std::string& path, const nlohmann::ordered_json& action);

    // Throws std::runtime_error when the faults file cannot be read or written,
    // and std::invalid_argument (after removing it) when the action taken is not valid.
    std::optional<FaultAction> take(const std::string& path);

private:
    std::optional<nlohmann::ordered_json> takeFromFile(const std::string& path);

    std::mutex mutex_;
    std::map<std::string, std::deque<FaultAction>> queued_;
    std::filesystem::path file_;
};

}  // namespace nocturna::sim
