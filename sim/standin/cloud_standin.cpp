#include "sim/standin/cloud_standin.h"

#include "sim/standin/connection_drop.h"
#include "sim/standin/received_request.h"

#include <httplib.h>

#include <csignal>
#ifdef SIGPIPE
#include <pthread.h>
#endif

#include <stdexcept>

namespace nocturna::sim {
namespace {

constexpr const char* jsonType = "application/json";
constexpr const char* host = "127.0.0.1";
// A hung request is let go after this long even if nobody stops the service.
constexpr std::chrono::minutes hangCap{5};

void sendJson(httplib::Response& response, int status, const nlohmann::ordered_json& body) {
    response.status = status;
    response.set_content(body.dump(), jsonType);
}

// A text body goes out as plain text, any other JSON value as JSON, unless
// the fault names another content type.
void sendFaultBody(httplib::Response& response, const FaultAction& fault) {
    response.status = fault.status;
    if (fault.body.is_null()) return;
    if (fault.body.is_string()) {
        response.set_content(fault.body.get<std::string>(),
                             fault.contentType.empty() ? "text/plain; charset=utf-8" : fault.contentType);
    } else {
        response.set_content(fault.body.dump(), fault.contentType.empty() ? jsonType : fault.contentType);
    }
}

// A write to a connection that a fault has shut down must fail with an error,
// not end the process. Threads the server starts inherit this mask. Without
// the signal (Windows) such a write fails with an error of its own accord.
void blockBrokenPipeSignal() {
#ifdef SIGPIPE
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
#endif
}

std::unique_ptr<httplib::Server> makeServer(const CloudStandinOptions& options) {
    if (!options.https) return std::make_unique<httplib::Server>();
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    auto server = std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
    if (!server->is_valid())
        throw std::runtime_error("cannot serve HTTPS with the certificate " + options.certFile.string() +
                                 " and the key " + options.keyFile.string());
    return server;
#else
    throw std::runtime_error("this build serves no HTTPS: its server library was built without OpenSSL");
#endif
}

}  // namespace

CloudStandin::CloudStandin(CloudStandinOptions options)
    : options_(std::move(options)),
      api_(options_.user, options_.password, options_.paramsFile),
      faults_(options_.faultsFile),
      recorder_(options_.recordFile) {}

CloudStandin::~CloudStandin() { stop(); }

int CloudStandin::start() {
    if (server_) throw std::logic_error("the stand-in cloud service was already started");
    server_ = makeServer(options_);
    // Idle keep-alive connections would otherwise hold up every stop for seconds.
    server_->set_keep_alive_timeout(1);
    // A reply goes out as separate writes (status and headers, then the body).
    // With Nagle's algorithm on, the body waits for the client's delayed
    // acknowledgement of the headers, about 40 ms per request on loopback,
    // which no real service adds.
    server_->set_tcp_nodelay(true);
    server_->Post(R"(/.*)",
                  [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
    // Any other route of the host, a maintenance page, say, where a redirect
    // may lead: it answers a GET with 200 and JSON, and nothing arrives.
    server_->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        recorder_.record(ReceivedRequest::fromHttp(request));
        sendJson(response, 200, {{"result", "ok"}});
    });
    port_ = options_.port == 0 ? server_->bind_to_any_port(host)
                               : (server_->bind_to_port(host, options_.port) ? options_.port : -1);
    if (port_ < 0) {
        server_.reset();
        throw std::runtime_error("cannot listen on " + std::string(host) + " port " + std::to_string(options_.port));
    }
    thread_ = std::thread([this] {
        blockBrokenPipeSignal();
        server_->listen_after_bind();
        listenEnded_ = true;
    });
    // A stop that came before the server runs would be lost, so wait for it.
    while (!server_->is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (listenEnded_) {
        thread_.join();
        throw std::runtime_error("the stand-in cloud service stopped listening on port " + std::to_string(port_));
    }
    return port_;
}

void CloudStandin::stop() {
    {
        const std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopWake_.notify_all();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string CloudStandin::baseUrl() const {
    return std::string(options_.https ? "https://" : "http://") + host + ":" + std::to_string(port_) + "/";
}

void CloudStandin::queueFault(const std::string& path, const nlohmann::ordered_json& action) {
    faults_.push(path, action);
}

void CloudStandin::refuseOversizedBody(const httplib::Request& request, httplib::Response& response) {
    constexpr int payloadTooLarge = 413;
    recorder_.record(ReceivedRequest::refused(request, payloadTooLarge));
    sendJson(response, payloadTooLarge,
             {{"error", "the request body of " + std::to_string(request.body.size()) + " bytes is over the limit of " +
                            std::to_string(*options_.maxBodyBytes) + " bytes"}});
}

void CloudStandin::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(stopMutex_);
    stopWake_.wait_for(lock, duration, [this] { return stopping_; });
}

bool CloudStandin::answeredSlowly(const ReceivedRequest& received, httplib::Response& response) {
    const auto& slow = options_.slowUploads;
    const bool upload =
        received.path == "velmoraapi/iot/sensor01/analysis" || received.path == "velmoraapi/iot/sensor01/alart";
    if (!slow || !upload || !received.body.is_object()) return false;
    const auto forms = received.body.find("statics_param");
    if (forms == received.body.end() || !forms->is_array() || forms->size() <= slow->itemsOver) return false;
    pause(slow->delay);
    if (slow->status == 0) return false;
    sendJson(response, slow->status, {{"error", "the upstream service did not answer in time"}});
    return true;
}

void CloudStandin::handle(const httplib::Request& request, httplib::Response& response) {
    if (options_.maxBodyBytes && request.body.size() > *options_.maxBodyBytes) {
        refuseOversizedBody(request, response);
        return;
    }
    const auto received = ReceivedRequest::fromHttp(request);
    recorder_.record(received);
    try {
        const auto fault = faults_.take(received.path).value_or(FaultAction{});
        pause(fault.delay);
        switch (fault.kind) {
            case FaultAction::Kind::Normal: {
                if (answeredSlowly(received, response)) break;
                const auto reply = api_.answer(received);
                sendJson(response, reply.status, reply.body);
                break;
            }
            case FaultAction::Kind::Status:
                for (const auto& [name, value] : fault.headers) response.set_header(name, value);
                sendFaultBody(response, fault);
                break;
            case FaultAction::Kind::Hang:
                pause(hangCap);
                dropConnection(request);
                break;
            case FaultAction::Kind::Drop:
                dropConnection(request);
                break;
            case FaultAction::Kind::NonJson:
                response.status = 200;
                response.set_content("<html><body>Service Temporarily Unavailable</body></html>", jsonType);
                break;
        }
    } catch (const std::exception& error) {
        // A broken faults or parameters file is the test's mistake: say so in the reply.
        sendJson(response, 500, {{"error", error.what()}});
    }
}

}  // namespace nocturna::sim
