#include "app/scan/file_workers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

namespace nocturna {

QThreadPool& fileWorkers() {
    // Owned by the application, so that its threads end while Qt is still
    // whole: a pass cut short by the end of the program finishes the files in
    // work, and records nothing, as it never gets their results.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
    }
    return *pool;
}

int filesInWork() { return 2 * fileWorkers().maxThreadCount(); }

void setFileWorkerCount(int count) { fileWorkers().setMaxThreadCount(count > 0 ? count : QThread::idealThreadCount()); }

}  // namespace nocturna
