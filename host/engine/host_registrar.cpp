/*
 * Implements the host's side of the C boundary, a table of static functions that find their
 * registrar through the owner pointer stored beside the table. Delivery looks up the channel's
 * handler, runs it on the calling thread and takes the answer from a response object on its own
 * stack. One mutex guards the handler map and the plugin list, but is not held while a handler
 * runs or is released.
 */
#include "host/engine/host_registrar.h"

#include <optional>

// The response object behind the boundary's opaque type.
struct HostEngineResponse {
    std::optional<host_engine::Bytes> reply;
};

namespace host_engine {

// A handler a plugin installed, released through the plugin's own function.
struct HostRegistrar::Handler {
    HostEngineMessageHandler function;
    void* userData;
    HostEngineRelease release;

    ~Handler() {
        if (release) {
            release(userData);
        }
    }
};

struct HostRegistrar::OwnedPlugin {
    void* plugin;
    HostEngineRelease release;

    ~OwnedPlugin() {
        if (release) {
            release(plugin);
        }
    }
};

const HostEngineApi HostRegistrar::api = {
    HOST_ENGINE_ABI_VERSION,
    &HostRegistrar::setMessageHandler,
    &HostRegistrar::respond,
    &HostRegistrar::addPlugin,
};

HostRegistrar::HostRegistrar() {
    boundary_.api = &api;
    boundary_.owner = this;
}

HostRegistrar::~HostRegistrar() {
    // Plugins go before the handlers, the last added first, so the handler map still exists if a
    // plugin's release function removes its channels.
    while (!plugins_.empty()) {
        plugins_.pop_back();
    }
    handlers_.clear();
}

HostEngineRegistrarRef HostRegistrar::handle() { return &boundary_; }

HostRegistrar& HostRegistrar::ownerOf(HostEngineRegistrarRef registrar) {
    return *static_cast<Boundary*>(registrar)->owner;
}

Delivery HostRegistrar::deliver(const std::string& channel, const Bytes& message) {
    std::shared_ptr<Handler> handler;
    {
        // Only the lookup is locked. The copied pointer keeps the handler alive, and the handler
        // may itself call setMessageHandler without a deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = handlers_.find(channel);
        if (found != handlers_.end()) {
            handler = found->second;
        }
    }
    Delivery delivery;
    if (!handler) {
        return delivery;
    }
    HostEngineResponse response;
    handler->function(handler->userData, message.data(), message.size(), &response);
    if (!response.reply) {
        delivery.status = Delivery::Status::noAnswer;
        return delivery;
    }
    delivery.status = Delivery::Status::answered;
    delivery.reply = std::move(*response.reply);
    return delivery;
}

void HostRegistrar::setMessageHandler(HostEngineRegistrarRef registrar, const char* channel,
                                      HostEngineMessageHandler function, void* userData, HostEngineRelease release) {
    // Built in place: a temporary copy would release the user data early.
    std::shared_ptr<Handler> handler(new Handler{function, userData, release});
    // The handler object already owns userData, so this early return still releases it.
    if (!channel) {
        return;
    }
    HostRegistrar& owner = ownerOf(registrar);
    // Declared before the lock and so destroyed after unlocking: the old handler's release
    // function can call back into the registrar.
    std::shared_ptr<Handler> replaced;
    std::lock_guard<std::mutex> lock(owner.mutex_);
    auto& slot = owner.handlers_[channel];
    // A handler being run keeps its own reference, so replacing it mid-call is safe.
    replaced = std::move(slot);
    if (function) {
        slot = std::move(handler);
    } else {
        // The lookup above creates an entry even for an unknown channel, so erasing is needed in
        // both cases.
        owner.handlers_.erase(channel);
    }
}

void HostRegistrar::respond(HostEngineResponse* response, const uint8_t* reply, size_t size) {
    if (response && !response->reply) {
        // A reply of size 0 still fills the optional, so it counts as an answer and blocks later
        // ones.
        response->reply = Bytes(reply, reply + size);
    }
}

void HostRegistrar::addPlugin(HostEngineRegistrarRef registrar, void* plugin, HostEngineRelease release) {
    HostRegistrar& owner = ownerOf(registrar);
    std::lock_guard<std::mutex> lock(owner.mutex_);
    owner.plugins_.push_back(std::unique_ptr<OwnedPlugin>(new OwnedPlugin{plugin, release}));
}

}  // namespace host_engine
