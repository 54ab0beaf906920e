#pragma once

#include <QFuture>
#include <QFutureWatcher>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace nocturna {

// The result of work started on the file workers, awaited without blocking
// the loop. A watcher may report a future finished twice when the work ends
// while it is being attached; awaiting its signal resumes the caller once,
// where awaiting the future itself could resume it a second time, in the
// middle of a later wait.
template <typename T>
QCoro::Task<T> workerResult(QFuture<T> future) {
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    if (!future.isFinished()) {
        co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    }
    co_return future.result();
}

}  // namespace nocturna
