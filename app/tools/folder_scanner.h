#pragma once

#include "app/tools/delivery_count.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace nocturna {

// What one alarm-and-logs cycle did. `completed` is false when a step failed
// or the cycle was skipped because another one was still running.
// `recordProblem` says why, naming the file, when the record of sent items
// is damaged or cannot be written: the cycle then uploaded nothing more.
struct ScanCycleReport {
    bool completed = false;
    DeliveryCount alarms;
    DeliveryCount sleepLogs;
    QString recordProblem;
};

// One alarm-and-logs scan cycle: new alarms, then, when the sleep-log folder
// holds a file not yet sent, the sensors' parameters and the analyses of all
// new files in one upload. Never throws; a cycle that falls due while another
// runs is skipped.
QCoro::Task<ScanCycleReport> toScanTargetFolder();

}  // namespace nocturna
