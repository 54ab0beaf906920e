#pragma once

#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"
#include "app/documents/sleep_log_listing_memo.h"
#include "app/logs/log_files.h"
#include "app/outcome/notice_board.h"
#include "app/outcome/sync_outcomes.h"
#include "app/payloads/sensor_parameters.h"
#include "app/platform/seams.h"
#include "app/scan/file_workers.h"
#include "app/uploads/upload_pieces.h"

#include <QHash>
#include <QString>

#include <optional>

namespace nocturna {

// What an alarm-and-logs cycle that the end of the run cut short did not
// record: it stays new for the next start.
struct LeftNewByEnd {
    int alarms = 0;
    int sleepLogs = 0;
};

// What the passes remember between them for the rest of the run.
struct ScanMemory {
    // The parameters the cloud service returned for each sensor id, read by
    // the sleep-log analyses.
    QHash<QString, SensorParameters> sensorParameters;
    // What the sleep-log folders listed, so that an idle cycle reads only
    // the folders that changed, and which files are settled.
    SleepLogListingMemo sleepLogListing;
    // The kind that makes no record, by sensor, as it was when files were
    // last settled as giving none.
    QHash<QString, std::optional<QString>> kindsWithoutRecord;
    // Whether an alarm-and-logs cycle runs; one that falls due meanwhile is
    // skipped.
    bool cycleRunning = false;
    // Set by a cycle that was running when the run began to end, for the
    // run's last log line.
    std::optional<LeftNewByEnd> cycleCutShort;
};

// What every pass works with: made once per run by the start-up, handed
// down to whoever starts a pass, and alive until the run ends.
struct ScanServices {
    AppContext& context;
    CloudClient& cloud;
    SyncOutcomes& outcomes;
    const NoticeBoard& notices;
    ScanMemory& memory;
    FileWorkers& workers;
    LogFiles& logs;
    const Seams& seams;
    // How large one upload of sleep logs or alarms may grow.
    UploadBound uploadBound = defaultUploadBound;
};

}  // namespace nocturna
