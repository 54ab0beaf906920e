/*
 * Answers each call on the channel with a ChannelError that names the method.
 */
#include "app/platform/method_channel.h"

namespace nocturna {

QCoro::Task<QString> MissingPluginChannel::invokeString(QString method, QString) {
    throw ChannelError(QStringLiteral("channel-error"),
                       QStringLiteral("No implementation found for method %1 on channel kivrin").arg(method));
    // Never reached, but the co_return makes this a coroutine: the exception is stored in the task
    // and surfaces when the caller awaits it, not at the call.
    co_return QString();
}

}  // namespace nocturna
