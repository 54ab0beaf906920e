#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace nocturna::testing {

// Runs the event loop (timers, queued calls, coroutines resumed by them,
// deferred deletes) until the condition holds or the timeout passes. True
// when the condition held in time.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace nocturna::testing

// Waits for the condition and stops the current test with a failure that
// names it when it does not hold within the timeout. QTest's own waits only
// record a failure that GoogleTest never sees.
#define ASSERT_EVENTUALLY(condition, timeout)                                                                  \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                              \
    if (::nocturna::testing::waitUntil([&] { return bool(condition); }, std::chrono::milliseconds(timeout))) { \
    } else                                                                                                     \
        FAIL() << "waited " << std::chrono::milliseconds(timeout).count() << " ms for: " #condition
