#include "app/cloud/response_interceptor.h"

#include "app/cloud/masked_json.h"
#include "app/http/failed_try.h"

namespace nocturna {

void ResponseInterceptor::onResponse(const HttpRequestInfo&, const HttpReply& reply) {
    if (reply.statusCode != 200 && reply.statusCode != 201) {
        notices_.tell(Notice{.kind = Notice::Kind::unusualStatus, .status = reply.statusCode});
    }
}

void ResponseInterceptor::onError(const HttpFailure& failure) {
    QString text = QStringLiteral("API Request: ") + failure.request.path + '\n' + QStringLiteral("Params:\n") +
                   failure.request.paramsText + '\n' + QStringLiteral("Error!\n");
    if (failure.socketError) {
        text += QStringLiteral("message: ") + failure.message + '\n' + QStringLiteral("osError message: ") +
                failure.osErrorMessage.value_or(QStringLiteral("null")) + '\n';
        notices_.tell(Notice{Notice::Kind::requestFailed, failure.message});
    } else if (!failure.reply) {
        text += QStringLiteral("message: ") + failure.message;
        // A fault of our own is never expected, so the user hears of it like a failed connection.
        if (failure.unexpected) {
            notices_.tell(Notice{Notice::Kind::requestFailed, failure.message});
        }
    } else {
        text += QStringLiteral("message: ") + failure.message + '\n' + QStringLiteral("realUri: ") +
                failure.reply->finalUrl + '\n' + QStringLiteral("Data:\n") +
                maskedReplyText(failure.request.path, failure.reply->body);
        notices_.tell(Notice{Notice::Kind::requestRefused,
                             maskedReplyPlainText(failure.request.path, failure.reply->body),
                             failure.reply->statusCode});
    }
    logs_.write(text, category::apiError);
}

// A try is logged as a try: the error entry, its diagnostics and the toast
// come once, when the last try failed too.
void ResponseInterceptor::onRetry(const HttpFailure& failure, int triesMade, std::chrono::milliseconds delay) {
    logs_.write(
        QStringLiteral("API Request: ") + failure.request.path + '\n' + failedTryLine(failure, triesMade, delay),
        category::apiInfo);
}

}  // namespace nocturna
