#pragma once

#include "host/engine/engine_abi.h"
#include "host/engine/standard_method_codec.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host_engine {

// What became of one message handed to a channel.
struct Delivery {
    enum class Status { answered, noHandler, noAnswer };
    Status status = Status::noHandler;
    Bytes reply;  // answered only
};

// The host's side of the plugin boundary: the registrar handle given to
// plugins, the channel handlers they install and the plugin objects they
// leave here. Tearing it down releases the plugins, last added first, then
// the handlers. Handlers may be installed from any thread.
class HostRegistrar {
public:
    HostRegistrar();
    ~HostRegistrar();
    HostRegistrar(const HostRegistrar&) = delete;
    HostRegistrar& operator=(const HostRegistrar&) = delete;

    HostEngineRegistrarRef handle();

    // Runs the channel's handler on the calling thread and returns its answer.
    Delivery deliver(const std::string& channel, const Bytes& message);

    struct Handler;
    struct OwnedPlugin;

private:
    struct Boundary : HostEngineRegistrar {
        HostRegistrar* owner;
    };
    static HostRegistrar& ownerOf(HostEngineRegistrarRef registrar);
    static void setMessageHandler(HostEngineRegistrarRef registrar, const char* channel,
                                  HostEngineMessageHandler handler, void* userData, HostEngineRelease release);
    static void respond(HostEngineResponse* response, const uint8_t* reply, size_t size);
    static void addPlugin(HostEngineRegistrarRef registrar, void* plugin, HostEngineRelease release);
    static const HostEngineApi api;

    Boundary boundary_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Handler>> handlers_;
    std::vector<std::unique_ptr<OwnedPlugin>> plugins_;
};

}  // namespace host_engine
