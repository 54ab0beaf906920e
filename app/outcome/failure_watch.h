#pragma once

#include "app/http/http_exchange.h"
#include "app/outcome/sync_failure.h"

#include <optional>

namespace nocturna {

// Hears of the requests a pass makes, so that the pass can tell why it did
// not deliver: it keeps the first failure, as a kind and a status only. A
// watch of a step within a larger pass tells the pass's watch too. Only the
// requests made for it reach it: a pass that overlaps another never names
// the other's failure. Lives on the event-loop thread, like the requests.
class HttpFailureWatch final : public RequestObserver {
public:
    explicit HttpFailureWatch(HttpFailureWatch* enclosing = nullptr) : enclosing_(enclosing) {}
    HttpFailureWatch(const HttpFailureWatch&) = delete;
    HttpFailureWatch& operator=(const HttpFailureWatch&) = delete;

    void requestFailed(const HttpFailure& failure) override;
    void requestRetried() override;

    const std::optional<SyncFailure>& firstFailure() const { return first_; }
    // The status of the reply to that first failed request; nothing when no
    // reply came.
    const std::optional<int>& firstFailureStatus() const { return firstStatus_; }
    // Whether a request had to be tried again, whatever came of it.
    bool sawRetries() const { return sawRetries_; }

private:
    HttpFailureWatch* enclosing_;
    std::optional<SyncFailure> first_;
    std::optional<int> firstStatus_;
    bool sawRetries_ = false;
};

}  // namespace nocturna
