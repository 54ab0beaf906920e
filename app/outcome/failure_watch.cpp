#include "app/outcome/failure_watch.h"

#include <vector>

namespace nocturna {
namespace {

std::vector<HttpFailureWatch*>& liveWatches() {
    static std::vector<HttpFailureWatch*> watches;
    return watches;
}

}  // namespace

HttpFailureWatch::HttpFailureWatch() { liveWatches().push_back(this); }

HttpFailureWatch::~HttpFailureWatch() { std::erase(liveWatches(), this); }

void HttpFailureWatch::notify(const HttpFailure& failure) {
    const SyncFailure seen = syncFailureOf(failure);
    for (HttpFailureWatch* watch : liveWatches()) {
        if (!watch->first_) {
            watch->first_ = seen;
            if (failure.reply) {
                watch->firstStatus_ = failure.reply->statusCode;
            }
        }
    }
}

void HttpFailureWatch::notifyRetry() {
    for (HttpFailureWatch* watch : liveWatches()) {
        watch->sawRetries_ = true;
    }
}

}  // namespace nocturna
