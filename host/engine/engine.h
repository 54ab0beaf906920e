#pragma once

#include "host/engine/host_registrar.h"
#include "host/engine/message_thread.h"

#include <functional>
#include <string>

namespace host_engine {

// The host's engine: the registrar that plugins register on and the message
// thread on which their handlers serve channel messages, one at a time in
// arrival order.
class Engine {
public:
    using ReplyCallback = std::function<void(Delivery delivery)>;

    HostEngineRegistrarRef registrarHandle() { return registrar_.handle(); }

    // Queues the message; onReply runs on the message thread once the handler
    // has answered. Messages still queued when the engine goes are dropped.
    void send(std::string channel, Bytes message, ReplyCallback onReply);

private:
    // Declared first so it is torn down last, after the thread has stopped.
    HostRegistrar registrar_;
    MessageThread thread_;
};

}  // namespace host_engine
