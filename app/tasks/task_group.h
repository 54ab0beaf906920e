#pragma once

#include <QLoggingCategory>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <vector>

namespace nocturna {

// A task of a group that failed: nobody awaited it to hear of it otherwise.
Q_DECLARE_LOGGING_CATEGORY(lcTasks)

// The owner of coroutines their starter does not wait for: a pass a timer
// starts, a login or a folder choice the window starts, a log entry waiting
// for its diagnostics. It keeps each task until it ends, so that whoever
// owns the group can wait for what still runs (at exit, within a limit) and
// nothing runs on without an owner. A task's failure that escapes it is
// reported under lcTasks, never lost. Lives on the event-loop thread.
class TaskGroup {
public:
    TaskGroup() = default;
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;
    TaskGroup(TaskGroup&&) = default;
    TaskGroup& operator=(TaskGroup&&) = default;

    // Takes a started task; its result, if it has one, is not wanted.
    template <typename T>
    void adopt(QCoro::Task<T> task) {
        keep(reported(std::move(task)));
    }

    // Whether a task adopted so far still runs.
    bool anyRunning() { return !forgetEnded(); }

    // Runs the event loop until every task adopted so far has ended, for at
    // most `limit`. True when they all ended.
    bool waitEnded(std::chrono::milliseconds limit);

private:
    template <typename T>
    static QCoro::Task<> reported(QCoro::Task<T> task) {
        try {
            co_await task;
        } catch (const std::exception& error) {
            reportFailure(error.what());
        } catch (...) {
            reportFailure("an unknown exception");
        }
    }
    static void reportFailure(const char* what);
    void keep(QCoro::Task<> task);
    // Drops the tasks that have ended; true when none is left.
    bool forgetEnded();
    // Ends when every task adopted so far has ended.
    QCoro::Task<> ended();

    std::vector<QCoro::Task<>> tasks_;
};

}  // namespace nocturna
