#pragma once

#include "app/outcome/sync_outcome.h"
#include "app/outcome/sync_outcomes.h"
#include "app/scan/scan_services.h"
#include "app/uploads/delivery_count.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace nocturna {

// What one alarm-and-logs cycle did. `completed` is false when a step failed
// or the cycle was skipped because another one was still running.
// `recordProblem` says why, naming the file, when the record of sent items
// is damaged or cannot be written, or the keys kept beside it cannot be
// read: the cycle then uploaded nothing more.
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

// The outcome of an alarm-and-logs cycle: it failed when a step stopped it or
// an upload got no reply. Its reason is what stopped it when that names a
// cause the user can act on, else the first request of the cycle that failed.
// A cycle that delivered what it found still failed when an input folder is
// not set or lacks its file: what that folder should hold never arrives.
// `sawRetries`: a request of the cycle had to be tried again.
SyncOutcome cycleOutcome(const Clock& clock, const ScanCycleReport& report,
                         const std::optional<SyncFailure>& firstRequestFailure, bool sawRetries = false);

// Whether the cycle ends with the toast "登録しました。": it found new sleep
// logs and its outcome is a success. A cycle that found none ends quietly.
bool announcesRegistration(const ScanCycleReport& report, const SyncOutcome& outcome);

// One alarm-and-logs scan cycle: new alarms, then, when the sleep-log folder
// holds a file not yet sent, the sensors' parameters and the analyses of all
// new files in one upload. Never throws; a cycle that falls due while another
// runs is skipped. Every cycle that runs leaves its outcome with the
// services' SyncOutcomes
// and, when it delivered the new sleep logs it found, says so on the
// services' notice board, where it also says that it works.
QCoro::Task<ScanCycleReport> runScanCycle(ScanServices& services);

}  // namespace nocturna
