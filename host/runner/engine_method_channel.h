#pragma once

#include "app/platform/method_channel.h"
#include "host/engine/engine.h"

#include <memory>

namespace nocturna {

// The "kivrin" channel over the host engine. Each call is served on the
// engine's message thread; its answer comes back to the Qt event loop as a
// queued event, so the loop never waits for a command. Error answers, the
// not-implemented answer, a channel nobody serves and an unreadable answer
// all throw ChannelError.
class EngineMethodChannel final : public MethodChannel {
public:
    explicit EngineMethodChannel(std::shared_ptr<host_engine::Engine> engine);

    QCoro::Task<QString> invokeString(QString method, QString argument) override;

    // The call with any argument and its decoded answer; ChannelError when the
    // channel has no handler, no answer came or the answer cannot be read.
    QCoro::Task<host_engine::MethodReply> invoke(QString method, host_engine::Value argument);

private:
    std::shared_ptr<host_engine::Engine> engine_;
};

}  // namespace nocturna
