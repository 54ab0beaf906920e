#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace nocturna::testing {

// Runs the event loop until `done` holds; false when `timeoutMs` passed
// first, so that ASSERT_TRUE(processEventsUntil(...)) << "what" fails the
// test with a message saying what was awaited.
inline bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace nocturna::testing
