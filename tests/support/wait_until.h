#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace nocturna::testing {

// Runs the event loop (timers, queued calls, coroutines resumed by them,
// deferred deletes) until the condition holds or the timeout passes. True
// when the condition held in time.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs the event loop for the whole duration while the condition holds. True
// when it held throughout.
bool holdsThroughout(const std::function<bool()>& condition, std::chrono::milliseconds duration);

}  // namespace nocturna::testing

// Waits for the condition and stops the current test with a failure that
// names it when it does not hold within the timeout. QTest's own waits only
// record a failure that GoogleTest never sees.
#define ASSERT_EVENTUALLY(condition, timeout)                                                                  \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                              \
    if (::nocturna::testing::waitUntil([&] { return bool(condition); }, std::chrono::milliseconds(timeout))) { \
    } else                                                                                                     \
        FAIL() << "waited " << std::chrono::milliseconds(timeout).count() << " ms for: " #condition

// Runs the event loop for the duration and stops the current test with a
// failure that names the condition as soon as it stops holding.
#define ASSERT_THROUGHOUT(condition, duration)                                                                        \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                                     \
    if (::nocturna::testing::holdsThroughout([&] { return bool(condition); }, std::chrono::milliseconds(duration))) { \
    } else                                                                                                            \
        FAIL() << "within " << std::chrono::milliseconds(duration).count() << " ms this stopped holding: " #condition
