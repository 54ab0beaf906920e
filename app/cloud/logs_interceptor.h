#pragma once

#include "app/http/http_exchange.h"

namespace nocturna {

// Traces every request and its outcome on the console, never in the log files.
class LogsInterceptor final : public Interceptor {
public:
    void onRequest(const HttpRequestInfo& request) override;
    void onResponse(const HttpRequestInfo& request, const HttpReply& reply) override;
    void onError(const HttpFailure& failure) override;
    void onRetry(const HttpFailure& failure, int triesMade, std::chrono::milliseconds delay) override;
};

}  // namespace nocturna
