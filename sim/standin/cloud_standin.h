#pragma once

#include "sim/standin/cloud_api.h"
#include "sim/standin/fault_queue.h"
#include "sim/standin/received_request.h"
#include "sim/standin/request_recorder.h"
#include "sim/standin/standin_options.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace nocturna::sim {

// A stand-in for the cloud service on 127.0.0.1, served from a thread of its
// own: it answers the five API paths, records every request, misbehaves on
// demand and may refuse bodies over a size. All methods may be called from any thread.
class CloudStandin {
public:
    // Throws std::runtime_error when a parameters or record file is unusable.
    explicit CloudStandin(CloudStandinOptions options);
    ~CloudStandin();
    CloudStandin(const CloudStandin&) = delete;
    CloudStandin& operator=(const CloudStandin&) = delete;

    // Binds and starts serving; returns the port. Throws std::runtime_error
    // when the port cannot be bound, the certificate cannot be loaded or HTTPS
    // is asked of a build without it (Windows), and std::logic_error when
    // called a second time.
    int start();
    // Ends the service; requests held by a delay or a hang are let go first.
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:PORT/" (or "https://...") to which the API paths are appended.
    std::string baseUrl() const;
    // Every request received so far, oldest first (see RequestRecorder).
    nlohmann::ordered_json requests() const { return recorder_.requests(); }
    // Queues a fault action (see FaultAction) for the next request to the path.
    // Throws std::invalid_argument when the action is not valid.
    void queueFault(const std::string& path, const nlohmann::ordered_json& action);
    // Every login token and access token handed out, in the order of issue.
    std::vector<std::string> issuedTokens() const { return api_.issuedTokens(); }
    // Refuses every token issued so far from now on, as after a restart of the
    // real service or a rotation of its keys.
    void forgetTokens() { api_.forgetTokens(); }

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    // The 413 a front end with a body limit gives: recorded as refused, no fault taken.
    void refuseOversizedBody(const httplib::Request& request, httplib::Response& response);
    // Holds an upload too large for a slow cloud (see SlowUploads); true when
    // that answered it already.
    bool answeredSlowly(const ReceivedRequest& received, httplib::Response& response);
    // Sleeps until the time is up or the service stops.
    void pause(std::chrono::milliseconds duration);

    CloudStandinOptions options_;
    CloudApi api_;
    FaultQueue faults_;
    RequestRecorder recorder_;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
    int port_ = 0;

    std::mutex stopMutex_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
};

}  // namespace nocturna::sim
