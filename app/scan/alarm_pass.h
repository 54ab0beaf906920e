#pragma once

#include "app/outcome/failure_watch.h"
#include "app/outcome/sync_failure.h"
#include "app/record/kept_keys_file.h"
#include "app/scan/scan_services.h"
#include "app/uploads/delivery_count.h"

#include <qcoro/qcorotask.h>

namespace nocturna {

// What one pass over the alarm folder did.
struct AlarmFolderPass {
    DeliveryCount count;
    // The folder is not set or holds no alarm-info file: no alarm can reach
    // the cloud until it is fixed.
    std::optional<SyncFailure> folderProblem;
};

// Processes every alarm-info file of the alarm folder; the keys kept `aside`
// count as sent. Throws when the folder or a file cannot be read or the
// database cannot be queried. Within a cycle, `cycleWatch` watches its
// requests.
QCoro::Task<AlarmFolderPass> runAlarmPass(ScanServices& services, KeptKeys aside = {},
                                          HttpFailureWatch* cycleWatch = nullptr);

}  // namespace nocturna
