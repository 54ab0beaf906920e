#include "app/outcome/failure_watch.h"

namespace nocturna {

HttpFailureWatch::HttpFailureWatch(HttpFailureWatches& watches) : watches_(watches) { watches_.live_.push_back(this); }

HttpFailureWatch::~HttpFailureWatch() { std::erase(watches_.live_, this); }

void HttpFailureWatches::notify(const HttpFailure& failure) {
    const SyncFailure seen = syncFailureOf(failure);
    for (HttpFailureWatch* watch : live_) {
        if (!watch->first_) {
            watch->first_ = seen;
            if (failure.reply) {
                watch->firstStatus_ = failure.reply->statusCode;
            }
        }
    }
}

void HttpFailureWatches::notifyRetry() {
    for (HttpFailureWatch* watch : live_) {
        watch->sawRetries_ = true;
    }
}

}  // namespace nocturna
