#pragma once

#include "host/engine/binary_messenger.h"
#include "host/engine/standard_method_codec.h"

#include <memory>

namespace host_engine {

// The answer to one method call. Only the first answer is sent; later ones
// are ignored.
class MethodResult {
public:
    MethodResult(BinaryMessenger::Respond respond, const StandardMethodCodec& codec)
        : respond_(std::move(respond)), codec_(codec) {}

    void success(Value result = {}) { send(MethodReply::success(std::move(result))); }
    void error(std::string code, std::string message, Value details = {}) {
        send(MethodReply::error(std::move(code), std::move(message), std::move(details)));
    }
    void notImplemented() { send(MethodReply::notImplemented()); }

    bool answered() const { return answered_; }

private:
    void send(const MethodReply& reply);

    BinaryMessenger::Respond respond_;
    const StandardMethodCodec& codec_;
    bool answered_ = false;
};

}  // namespace host_engine
