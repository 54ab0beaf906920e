/*
 * Hands out queued faults one at a time per path, from memory first and then from a JSON file.
 * Both sources are looked up by the path without leading slashes, so "/a" and "a" share a queue.
 * One mutex covers the queues and the whole read and rewrite of the file, so two threads calling
 * take cannot receive the same file entry.
 */
#include "sim/standin/fault_queue.h"

#include "sim/standin/received_request.h"

#include <fstream>
#include <stdexcept>

namespace nocturna::sim {
namespace {

// Written beside the file and renamed over it, so a reader never sees half a file.
void replaceFile(const std::filesystem::path& file, const nlohmann::ordered_json& content) {
    // The temporary file lies in the same directory, as "faults.json.tmp" for "faults.json", which
    // keeps the rename within one directory.
    auto temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << content.dump(2) << '\n';
        // Flushing here brings a failed write to light before the rename, so the old file stays in
        // place; the end of the block then closes the stream.
        if (!out.flush()) throw std::runtime_error("cannot write the faults file " + temporary.string());
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) throw std::runtime_error("cannot replace the faults file " + file.string() + ": " + error.message());
}

}  // namespace

FaultQueue::FaultQueue(std::filesystem::path file) : file_(std::move(file)) {}

void FaultQueue::push(const std::string& path, const nlohmann::ordered_json& action) {
    // Checked before the lock is taken and the queue touched, so an invalid action leaves nothing
    // behind.
    auto fault = FaultAction::fromJson(action);
    const std::lock_guard lock(mutex_);
    queued_[relativePath(path)].push_back(std::move(fault));
}

std::optional<FaultAction> FaultQueue::take(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const auto key = relativePath(path);
    if (auto queue = queued_.find(key); queue != queued_.end() && !queue->second.empty()) {
        auto fault = std::move(queue->second.front());
        queue->second.pop_front();
        return fault;
    }
    const auto action = takeFromFile(key);
    if (!action) return std::nullopt;
    // The file has already been rewritten by now, so an invalid entry fails one call and does not
    // block those queued after it.
    return FaultAction::fromJson(*action);
}

std::optional<nlohmann::ordered_json> FaultQueue::takeFromFile(const std::string& path) {
    if (file_.empty() || !std::filesystem::exists(file_)) return std::nullopt;
    std::ifstream in(file_);
    if (!in) throw std::runtime_error("cannot open the faults file " + file_.string());
    auto faults = nlohmann::ordered_json::parse(in, nullptr, false);
    in.close();
    if (faults.is_discarded() || !faults.is_object())
        throw std::runtime_error("the faults file " + file_.string() + " does not hold a JSON object");
    auto queue = faults.find(path);
    if (queue == faults.end()) {
        // Also accept a key written with a leading slash.
        queue = faults.find("/" + path);
        if (queue == faults.end()) return std::nullopt;
    }
    if (!queue->is_array())
        throw std::runtime_error("the faults for " + path + " in " + file_.string() + " are not an array");
    // The last take leaves an empty array under the key, which counts as no fault.
    if (queue->empty()) return std::nullopt;
    auto action = queue->front();
    queue->erase(queue->begin());
    replaceFile(file_, faults);
    return action;
}

}  // namespace nocturna::sim
