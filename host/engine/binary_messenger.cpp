/*
 * Adapts C++ message handlers to the host's C function table. Installing a handler moves it to the
 * heap and hands the host a raw pointer with two plain functions, one to run it and one to delete
 * it. For each message the host passes that pointer back, and the reply goes through a slot that
 * closes when the handler returns.
 */
#include "host/engine/binary_messenger.h"

#include <cstdio>
#include <memory>

namespace host_engine {
namespace {

struct InstalledHandler {
    const HostEngineApi* api;
    BinaryMessenger::MessageHandler handler;
};

// Guards the host's response object: it is valid only while the handler runs.
struct ResponseSlot {
    const HostEngineApi* api;
    HostEngineResponse* response;

    void send(const Bytes& reply) {
        if (response) {
            api->respond(response, reply.data(), reply.size());
            response = nullptr;
        }
    }
};

void handleMessage(void* userData, const uint8_t* message, size_t size, HostEngineResponse* response) {
    auto* installed = static_cast<InstalledHandler*>(userData);
    // Shared because the handler may copy the respond function and keep it after this call; such a
    // copy then finds an empty slot and does nothing.
    auto slot = std::make_shared<ResponseSlot>(ResponseSlot{installed->api, response});
    // No exception may cross into the host; an unanswered message is answered
    // by the host as such.
    try {
        installed->handler(Bytes(message, message + size), [slot](const Bytes& reply) { slot->send(reply); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "message handler failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "message handler failed\n");
    }
    slot->response = nullptr;
}

void releaseHandler(void* userData) { delete static_cast<InstalledHandler*>(userData); }

}  // namespace

void BinaryMessenger::setMessageHandler(const std::string& channel, MessageHandler handler) const {
    const HostEngineApi* api = registrar_->api;
    if (!handler) {
        api->setMessageHandler(registrar_, channel.c_str(), nullptr, nullptr, nullptr);
        return;
    }
    auto installed = std::make_unique<InstalledHandler>(InstalledHandler{api, std::move(handler)});
    // release() gives up ownership, so from here the object is freed only when the host calls
    // releaseHandler.
    api->setMessageHandler(registrar_, channel.c_str(), &handleMessage, installed.release(), &releaseHandler);
}

}  // namespace host_engine
