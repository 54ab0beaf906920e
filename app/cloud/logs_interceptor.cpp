/*
 * Prints each request event on the console as labelled lines; reply bodies pass through
 * maskedReplyText, which needs the path to recognise the replies that carry tokens.
 */
#include "app/cloud/logs_interceptor.h"

#include "app/cloud/masked_json.h"
#include "app/http/failed_try.h"
#include "app/platform/console.h"

namespace nocturna {

void LogsInterceptor::onRequest(const HttpRequestInfo& request) {
    printConsoleLine(QStringLiteral("URL -> ") + request.baseUrl + request.path);
    // The JSON value, not its text, decides whether there are params to show.
    if (!request.params.is_null()) {
        printConsoleLine(QStringLiteral("Params   -> ") + request.paramsText);
    }
}

void LogsInterceptor::onResponse(const HttpRequestInfo& request, const HttpReply& reply) {
    printConsoleLine(QStringLiteral("URL -> ") + request.path + QStringLiteral(" ok!"));
    printConsoleLine(QStringLiteral("Response -> ") + maskedReplyText(request.path, reply.body));
}

void LogsInterceptor::onError(const HttpFailure& failure) {
    printConsoleLine(QStringLiteral("onError"));
    // A socket error or an unexpected fault prints its message alone, even if a reply is present;
    // a failure with neither flag nor reply leaves just the "onError" line.
    if (failure.socketError || failure.unexpected) {
        printConsoleLine(failure.message);
    } else if (failure.reply) {
        printConsoleLine(failure.message);
        printConsoleLine(failure.reply->finalUrl);
        printConsoleLine(maskedReplyText(failure.request.path, failure.reply->body));
    }
}

void LogsInterceptor::onRetry(const HttpFailure& failure, int triesMade, std::chrono::milliseconds delay) {
    printConsoleLine(QStringLiteral("Retry -> ") + failedTryLine(failure, triesMade, delay));
}

}  // namespace nocturna
