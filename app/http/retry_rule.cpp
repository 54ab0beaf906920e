/*
 * Decides whether and when a failed request is tried again. retryDelay() asks isLikelyShort()
 * first, then picks the server's wait or the policy's own, and last holds it against the time
 * budget.
 */
#include "app/http/retry_rule.h"

#include <algorithm>
#include <cmath>

namespace nocturna {

bool isLikelyShort(const HttpFailure& failure) {
    if (failure.reply) {
        switch (failure.reply->statusCode) {
            case 408:
            case 429:
            case 502:
            case 503:
            case 504:
                return true;
            default:
                return false;
        }
    }
    // Without a reply, the verdict made from the network error decides.
    return failure.transient;
}

bool isSlowReply(const HttpFailure& failure) {
    return failure.reply ? failure.reply->statusCode == 504 : failure.timedOut;
}

std::optional<std::chrono::milliseconds> retryDelay(const HttpFailure& failure, int triesMade,
                                                    std::chrono::milliseconds elapsed, const RetryPolicy& policy,
                                                    double jitter) {
    // Three waits allow tries after the first, second and third failure; a fourth gets none.
    if (!isLikelyShort(failure) || triesMade < 1 || std::size_t(triesMade) > policy.backoff.size()) {
        return std::nullopt;
    }
    std::chrono::milliseconds delay;
    if (failure.retryAfter) {
        if (*failure.retryAfter > policy.cap) {
            return std::nullopt;
        }
        delay = std::chrono::duration_cast<std::chrono::milliseconds>(*failure.retryAfter);
    } else {
        // After two tries, 8 s with a jitter of 1.2 gives 9.6 s; after three, 36 s is cut to the
        // cap of 30 s.
        const double spread = std::clamp(jitter, 0.8, 1.2);
        delay = std::min(std::chrono::milliseconds(
                             std::llround(double(policy.backoff[std::size_t(triesMade) - 1].count()) * spread)),
                         policy.cap);
    }
    if (elapsed + delay > policy.budget) {
        return std::nullopt;
    }
    return delay;
}

}  // namespace nocturna
