#pragma once

#include "app/http/http_exchange.h"

namespace nocturna {

// Shows unusual statuses and failures to the user and logs every failure as
// an "API_ERROR" entry.
class ResponseInterceptor final : public Interceptor {
public:
    void onResponse(const HttpRequestInfo& request, const HttpReply& reply) override;
    void onError(const HttpFailure& failure) override;
    void onRetry(const HttpFailure& failure, int triesMade, std::chrono::milliseconds delay) override;
};

}  // namespace nocturna
