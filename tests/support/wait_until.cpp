#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace nocturna::testing {

namespace {

void runEventsBriefly() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Outside a running event loop processEvents leaves deleteLater()
    // requests pending; objects a test waits to see gone must go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // processEvents returns at once when nothing is pending: sleep a little
    // rather than spin while a timer or another thread gets ready.
    QThread::msleep(5);
}

}  // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        runEventsBriefly();
    }
    return true;
}

bool holdsThroughout(const std::function<bool()>& condition, std::chrono::milliseconds duration) {
    const QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) {
        if (!condition()) {
            return false;
        }
        runEventsBriefly();
    }
    return condition();
}

}  // namespace nocturna::testing
