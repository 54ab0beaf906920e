#pragma once

#include "host/engine/engine_abi.h"
#include "host/engine/standard_method_codec.h"

#include <functional>
#include <string>

namespace host_engine {

// The plugin's view of the host's messenger: raw messages by channel name.
class BinaryMessenger {
public:
    // Sends the answer to the message being handled; only the first answer
    // given while the handler runs reaches the host.
    using Respond = std::function<void(const Bytes& reply)>;
    using MessageHandler = std::function<void(const Bytes& message, const Respond& respond)>;

    explicit BinaryMessenger(HostEngineRegistrarRef registrar) : registrar_(registrar) {}

    // Installs the handler of a channel on the host, which keeps it after this
    // object is gone; an empty handler removes it.
    void setMessageHandler(const std::string& channel, MessageHandler handler) const;

private:
    HostEngineRegistrarRef registrar_;
};

}  // namespace host_engine
