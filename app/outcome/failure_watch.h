#pragma once

#include "app/http/http_exchange.h"
#include "app/outcome/sync_failure.h"

#include <optional>
#include <vector>

namespace nocturna {

class HttpFailureWatch;

// The watches alive on one client. Every live watch sees every failure of
// that client: when two passes overlap, one may name the other's failure,
// which is still a true reason why syncing failed then. Lives on the
// event-loop thread, like the requests.
class HttpFailureWatches {
public:
    void notify(const HttpFailure& failure);
    void notifyRetry();

private:
    friend class HttpFailureWatch;
    std::vector<HttpFailureWatch*> live_;
};

// Sees the requests that fail while it lives, so that a pass can tell why it
// did not deliver: it keeps the first failure, as a kind and a status only.
class HttpFailureWatch {
public:
    explicit HttpFailureWatch(HttpFailureWatches& watches);
    ~HttpFailureWatch();
    HttpFailureWatch(const HttpFailureWatch&) = delete;
    HttpFailureWatch& operator=(const HttpFailureWatch&) = delete;

    const std::optional<SyncFailure>& firstFailure() const { return first_; }
    // The status of the reply to that first failed request; nothing when no
    // reply came.
    const std::optional<int>& firstFailureStatus() const { return firstStatus_; }
    // Whether a request had to be tried again, whatever came of it.
    bool sawRetries() const { return sawRetries_; }

private:
    friend class HttpFailureWatches;

    HttpFailureWatches& watches_;
    std::optional<SyncFailure> first_;
    std::optional<int> firstStatus_;
    bool sawRetries_ = false;
};

// The link of a client's chain that tells its live watches of each failure.
class FailureWatchInterceptor final : public Interceptor {
public:
    explicit FailureWatchInterceptor(HttpFailureWatches& watches) : watches_(watches) {}
    void onError(const HttpFailure& failure) override { watches_.notify(failure); }
    void onRetry(const HttpFailure&, int, std::chrono::milliseconds) override { watches_.notifyRetry(); }

private:
    HttpFailureWatches& watches_;
};

}  // namespace nocturna
