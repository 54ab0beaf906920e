#pragma once

#include "app/http/http_exchange.h"
#include "app/logs/log_files.h"
#include "app/outcome/notice_board.h"

namespace nocturna {

// Tells the user of unusual statuses and failures, on the notice board, and
// logs every failure as an "API_ERROR" entry.
class ResponseInterceptor final : public Interceptor {
public:
    ResponseInterceptor(const NoticeBoard& notices, LogFiles& logs) : notices_(notices), logs_(logs) {}
    void onResponse(const HttpRequestInfo& request, const HttpReply& reply) override;
    void onError(const HttpFailure& failure) override;
    void onRetry(const HttpFailure& failure, int triesMade, std::chrono::milliseconds delay) override;

private:
    const NoticeBoard& notices_;
    LogFiles& logs_;
};

}  // namespace nocturna
