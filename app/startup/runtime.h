#pragma once

#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"
#include "app/logs/failure_log.h"
#include "app/logs/log_files.h"
#include "app/outcome/notice_board.h"
#include "app/outcome/sync_outcomes.h"
#include "app/platform/seams.h"
#include "app/scan/scan_services.h"
#include "app/startup/run_ending.h"
#include "app/startup/scan_timers.h"
#include "app/tasks/task_group.h"

#include <utility>

namespace nocturna {

// Everything one run of the program holds: made by the program's entry once
// the Qt application exists, before anything else runs, and alive until the
// entry returns. Each part is handed to what needs it; nothing of a run
// lives outside it. The seams come first, since every other part may use
// them; the window's tasks and the timers come last, so their passes end
// first. endRunWork ends them before that, within a bound.
struct Runtime {
    explicit Runtime(Seams runSeams = {}) : seams(std::move(runSeams)) {}

    Seams seams;
    LogFiles logs{seams};
    FailureLogLink failureLog{logs};
    AppContext context;
    NoticeBoard notices;
    CloudClient cloud{notices, logs, seams};
    SyncOutcomes outcomes{context};
    ScanMemory memory;
    FileWorkers workers;
    ScanServices services{context, cloud, outcomes, notices, memory, workers, logs, seams};
    RunEnding ending;
    // The logins, diagnostics and passes the window started.
    TaskGroup windowTasks;
    ScanTimers timers{services};
};

}  // namespace nocturna
