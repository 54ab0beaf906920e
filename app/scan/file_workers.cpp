/*
 * Sizes the worker pool, taking zero or less as one thread per core.
 */
#include "app/scan/file_workers.h"

#include <QThread>

namespace nocturna {

void FileWorkers::setCount(int count) { pool_.setMaxThreadCount(count > 0 ? count : QThread::idealThreadCount()); }

}  // namespace nocturna
