/*
 * Words a failed try for the log: the status code is the reason if a reply came, else the error's
 * message.
 */
#include "app/http/failed_try.h"

namespace nocturna {

QString failedTryLine(const HttpFailure& failure, int triesMade, std::chrono::milliseconds delay) {
    const QString reason = failure.reply ? QString::number(failure.reply->statusCode) : failure.message;
    return QStringLiteral("try %1 of %2 failed (%3), trying again in %4 s")
        .arg(triesMade)
        .arg(failure.request.path, reason)
        .arg(double(delay.count()) / 1000.0, 0, 'f', 1);
}

}  // namespace nocturna
