/*
 * Keeps the first failure and a retry flag for one pass, and forwards every report to the
 * enclosing watch.
 */
#include "app/outcome/failure_watch.h"

namespace nocturna {

void HttpFailureWatch::requestFailed(const HttpFailure& failure) {
    if (!first_) {
        first_ = syncFailureOf(failure);
        if (failure.reply) {
            firstStatus_ = failure.reply->statusCode;
        }
    }
    // Outside the check above, so the enclosing watch also hears of later failures and keeps its
    // own first one.
    if (enclosing_) {
        enclosing_->requestFailed(failure);
    }
}

void HttpFailureWatch::requestRetried() {
    sawRetries_ = true;
    if (enclosing_) {
        enclosing_->requestRetried();
    }
}

}  // namespace nocturna
