#pragma once

#include <qcoro/qcorotask.h>

namespace nocturna {

// One alarm-and-logs scan cycle: alarms, then new sleep-log files.
QCoro::Task<> toScanTargetFolder();

}  // namespace nocturna
