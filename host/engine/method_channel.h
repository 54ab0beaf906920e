#pragma once

#include "host/engine/binary_messenger.h"
#include "host/engine/method_result.h"
#include "host/engine/standard_method_codec.h"

#include <functional>
#include <memory>
#include <string>

namespace host_engine {

// A named channel of method calls on the host's messenger.
class MethodChannel {
public:
    using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

    MethodChannel(const BinaryMessenger& messenger, std::string name, const StandardMethodCodec& codec)
        : messenger_(messenger), name_(std::move(name)), codec_(codec) {}

    const std::string& name() const { return name_; }

    // Installs the handler on the messenger, where it stays when this object
    // is gone. A message that is no method call, a handler that throws and one
    // that returns without answering each get an error answer.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    BinaryMessenger messenger_;
    std::string name_;
    const StandardMethodCodec& codec_;
};

}  // namespace host_engine
