/*
 * Holds started coroutines until they end and can wait for them in a nested event loop. Ended
 * tasks are dropped whenever one is added or asked about. Failures are logged in the wrapper, so
 * awaiting a kept task does not throw them.
 */
#include "app/tasks/task_group.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace nocturna {

Q_LOGGING_CATEGORY(lcTasks, "nocturna.tasks")

void TaskGroup::reportFailure(const char* what) { qCWarning(lcTasks, "a task nobody waited for failed: %s", what); }

bool TaskGroup::forgetEnded() {
    std::erase_if(tasks_, [](const QCoro::Task<>& kept) { return kept.isReady(); });
    return tasks_.empty();
}

void TaskGroup::keep(QCoro::Task<> task) {
    forgetEnded();
    if (!task.isReady()) {
        tasks_.push_back(std::move(task));
    }
}

QCoro::Task<> TaskGroup::ended() {
    // Taken out first, since a task adopted during the wait would grow the vector being walked.
    std::vector<QCoro::Task<>> running = std::exchange(tasks_, {});
    for (QCoro::Task<>& task : running) {
        co_await task;
    }
}

bool TaskGroup::waitEnded(std::chrono::milliseconds limit) {
    if (forgetEnded()) {
        return true;
    }
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    // The loop is gone when the limit passed first; the tasks then end
    // without anyone waiting.
    QCoro::Task<> waiting = [](TaskGroup& group, QPointer<QEventLoop> loop) -> QCoro::Task<> {
        co_await group.ended();
        if (loop) {
            loop->quit();
        }
    }(*this, &loop);
    // A quit before exec() has no effect, so the loop would run to the limit.
    if (!waiting.isReady()) {
        loop.exec();
    }
    return waiting.isReady();
}

}  // namespace nocturna
