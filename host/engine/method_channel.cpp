/*
 * Wraps a typed call handler in a byte-level one: decode the message, run the handler, then send
 * an error reply if nothing was answered.
 */
#include "host/engine/method_channel.h"

namespace host_engine {

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
    if (!handler) {
        messenger_.setMessageHandler(name_, nullptr);
        return;
    }
    // A local reference lets the lambda refer to the codec itself without capturing this; the
    // codec must outlive the installed handler.
    const StandardMethodCodec& codec = codec_;
    messenger_.setMessageHandler(
        name_, [handler = std::move(handler), &codec](const Bytes& message, const BinaryMessenger::Respond& respond) {
            // The result may be kept past this call; it then holds its own copies.
            auto answered = std::make_shared<bool>(false);
            // Copies of this function share one flag, so an answer sent by the MethodResult also
            // blocks the fallback errors below.
            const BinaryMessenger::Respond once = [answered, respond](const Bytes& reply) {
                if (!*answered) {
                    *answered = true;
                    respond(reply);
                }
            };
            MethodCall call;
            try {
                call = codec.decodeMethodCall(message);
            } catch (const CodecError& error) {
                once(codec.encodeReply(MethodReply::error("malformed-call", error.what())));
                return;
            }
            try {
                handler(call, std::make_unique<MethodResult>(once, codec));
            } catch (const std::exception& error) {
                // An exception thrown after an answer is dropped, as the reply has already gone
                // out.
                if (!*answered) {
                    once(codec.encodeReply(MethodReply::error("handler-failed", error.what())));
                }
                return;
            }
            if (!*answered) {
                once(codec.encodeReply(
                    MethodReply::error("no-answer", "the handler of " + call.method + " returned without answering")));
            }
        });
}

}  // namespace host_engine
