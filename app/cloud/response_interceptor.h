#pragma once

#include "app/http/http_exchange.h"
#include "app/outcome/notice_board.h"

namespace nocturna {

// Tells the user of unusual statuses and failures, on the notice board, and
// logs every failure as an "API_ERROR" entry.
class ResponseInterceptor final : public Interceptor {
public:
    explicit ResponseInterceptor(const NoticeBoard& notices) : notices_(notices) {}
    void onResponse(const HttpRequestInfo& request, const HttpReply& reply) override;
    void onError(const HttpFailure& failure) override;
    void onRetry(const HttpFailure& failure, int triesMade, std::chrono::milliseconds delay) override;

private:
    const NoticeBoard& notices_;
};

}  // namespace nocturna
