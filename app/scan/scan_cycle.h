#pragma once

#include "app/scan/delivery_count.h"
#include "app/outcome/sync_failure.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace nocturna {

// What one alarm-and-logs cycle did. `completed` is false when a step failed
// or the cycle was skipped because another one was still running.
// `recordProblem` says why, naming the file, when the record of sent items
// is damaged or cannot be written: the cycle then uploaded nothing more.
// `failure` names what stopped a step when the user can act on it (a folder
// that is gone). `folderProblem` names the first input folder that is not
// set or lacks its file: the cycle went on, but nothing of that folder can
// reach the cloud. `foundNewSleepLogs`: the sleep-log folder held a file not
// yet sent, so the cycle went on to its upload.
struct ScanCycleReport {
    bool completed = false;
    DeliveryCount alarms;
    DeliveryCount sleepLogs;
    QString recordProblem;
    std::optional<SyncFailure> failure;
    std::optional<SyncFailure> folderProblem;
    bool foundNewSleepLogs = false;
};

// One alarm-and-logs scan cycle: new alarms, then, when the sleep-log folder
// holds a file not yet sent, the sensors' parameters and the analyses of all
// new files in one upload. Never throws; a cycle that falls due while another
// runs is skipped. Every cycle that runs leaves its outcome in SyncOutcomes
// and, when it delivered the new sleep logs it found, says so in a toast.
QCoro::Task<ScanCycleReport> toScanTargetFolder();

}  // namespace nocturna
