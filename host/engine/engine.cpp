/*
 * Delivers each message in a task on the message thread and passes onReply the resulting Delivery,
 * answered or not.
 */
#include "host/engine/engine.h"

namespace host_engine {

void Engine::send(std::string channel, Bytes message, ReplyCallback onReply) {
    thread_.post([this, channel = std::move(channel), message = std::move(message), onReply = std::move(onReply)] {
        onReply(registrar_.deliver(channel, message));
    });
}

}  // namespace host_engine
