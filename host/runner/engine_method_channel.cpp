/*
 * Carries method calls from Qt coroutines to the host engine and back. invoke() encodes the call
 * and awaits a DeliveryAwaiter, which sends the bytes, suspends the coroutine and resumes it from
 * a queued Qt event. The delivery's status is checked before its reply is decoded; invokeString()
 * builds on this and accepts a string result.
 */
#include "host/runner/engine_method_channel.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

namespace nocturna {
namespace {

const char* const channelName = "kivrin";

// Hands one message to the engine and resumes the awaiting coroutine from the
// Qt event loop once the answer is back.
class DeliveryAwaiter {
public:
    DeliveryAwaiter(host_engine::Engine& engine, host_engine::Bytes message)
        : engine_(engine), message_(std::move(message)) {}

    // Suspends every time, since the answer can exist only after await_suspend has sent the
    // message.
    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting) {
        // Capturing this works because the awaiter lives in the suspended coroutine's frame, which
        // must stay alive until the event runs.
        engine_.send(channelName, std::move(message_), [this, awaiting](host_engine::Delivery delivery) {
            // Runs on the message thread: only the queued event touches the coroutine.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, awaiting, delivery = std::move(delivery)]() mutable {
                    // Stored before resume(), which runs await_resume() at once. The coroutine may
                    // go on and destroy this awaiter inside that call, so nothing here may use it
                    // afterwards.
                    delivery_ = std::move(delivery);
                    awaiting.resume();
                },
                Qt::QueuedConnection);
        });
    }

    host_engine::Delivery await_resume() { return std::move(delivery_); }

private:
    host_engine::Engine& engine_;
    host_engine::Bytes message_;
    host_engine::Delivery delivery_;
};

ChannelError missingImplementation(const QString& method) {
    return ChannelError(QStringLiteral("channel-error"),
                        QStringLiteral("No implementation found for method %1 on channel kivrin").arg(method));
}

}  // namespace

EngineMethodChannel::EngineMethodChannel(std::shared_ptr<host_engine::Engine> engine) : engine_(std::move(engine)) {}

QCoro::Task<host_engine::MethodReply> EngineMethodChannel::invoke(QString method, host_engine::Value argument) {
    const host_engine::StandardMethodCodec& codec = host_engine::StandardMethodCodec::instance();
    host_engine::Bytes message = codec.encodeMethodCall({method.toStdString(), std::move(argument)});
    const host_engine::Delivery delivery = co_await DeliveryAwaiter(*engine_, std::move(message));
    switch (delivery.status) {
        case host_engine::Delivery::Status::noHandler:
            throw missingImplementation(method);
        case host_engine::Delivery::Status::noAnswer:
            throw ChannelError(QStringLiteral("channel-error"),
                               QStringLiteral("the handler of channel kivrin did not answer %1").arg(method));
        case host_engine::Delivery::Status::answered:
            break;
    }
    try {
        // co_return sits inside the try so that a CodecError from decodeReply becomes a
        // ChannelError.
        co_return codec.decodeReply(delivery.reply);
    } catch (const host_engine::CodecError& error) {
        throw ChannelError(QStringLiteral("channel-error"), QString::fromStdString(error.what()));
    }
}

QCoro::Task<QString> EngineMethodChannel::invokeString(QString method, QString argument) {
    // method is copied, not moved, because the errors below still name it.
    const host_engine::MethodReply reply = co_await invoke(method, host_engine::Value(argument.toStdString()));
    switch (reply.kind) {
        // The reply's details are dropped; ChannelError gets the code and message.
        case host_engine::MethodReply::Kind::error:
            throw ChannelError(QString::fromStdString(reply.code), QString::fromStdString(reply.message));
        case host_engine::MethodReply::Kind::notImplemented:
            throw missingImplementation(method);
        case host_engine::MethodReply::Kind::success:
            break;
    }
    // getIf gives null for any other kind, so a success holding null or a number throws too, while
    // an empty string is returned.
    const std::string* text = reply.result.getIf<std::string>();
    if (!text) {
        throw ChannelError(QStringLiteral("channel-error"),
                           QStringLiteral("the answer to %1 on channel kivrin is not a string").arg(method));
    }
    co_return QString::fromStdString(*text);
}

}  // namespace nocturna
