#pragma once

#include "app/http/http_exchange.h"

#include <chrono>
#include <optional>
#include <vector>

namespace nocturna {

// How a request is tried again within its pass after a failure that is likely
// short (a dropped or refused connection, a time-out, a busy or restarting
// server), so that an alarm is not left for a whole timer period by a blip.
// A try that timed out may have been accepted by the server before its reply
// was lost; trying again can then deliver the same items twice, as the next
// cycle always could. Nothing is ever tried again after a reply in 200 to 299.
struct RetryPolicy {
    // The waits before the second, third, ... try; their number bounds the tries.
    std::vector<std::chrono::milliseconds> backoff{std::chrono::seconds(2), std::chrono::seconds(8),
                                                   std::chrono::seconds(30)};
    // The longest wait, also for a server's Retry-After: a server that asks
    // for longer is left until the next cycle.
    std::chrono::milliseconds cap = std::chrono::seconds(30);
    // No try begins later than this after the first one began, so a request
    // whose tries time out is tried twice at most, and a cycle stays well
    // within the shortest timer period.
    std::chrono::milliseconds budget = std::chrono::seconds(45);
};

// Whether the failure is one that another try may well mend.
bool isLikelyShort(const HttpFailure& failure);

// Whether the try timed out or a gateway gave up waiting (504): the server
// may be unable to take a body this large in time.
bool isSlowReply(const HttpFailure& failure);

// The wait before the next try after `triesMade` tries, begun `elapsed` ago,
// the last of which failed so; nothing when no further try is due. `jitter`
// (0.8 to 1.2, drawn by the caller) spreads the tries of many offices over time.
std::optional<std::chrono::milliseconds> retryDelay(const HttpFailure& failure, int triesMade,
                                                    std::chrono::milliseconds elapsed, const RetryPolicy& policy,
                                                    double jitter);

}  // namespace nocturna
