#pragma once

#include "app/http_tools/form/iot_sensor01_analysis_form.h"
#include "app/tools/sleep_log/sleep_log_analysis.h"

#include <QString>

#include <optional>

namespace nocturna {

// One sleep-log file's turn in a pass: its record (nothing when no analysis
// is made or the analysis gives none), or why it waits for a later pass.
struct SleepLogTurn {
    std::optional<IotSensor01AnalysisForm> record;
    std::optional<QString> waitReason;
    // The file as it was read, when it was read with a readiness.
    std::optional<SleepLogFileStamp> stamp;
};

// What the analysis of one file (see analyseSleepLogFile), made on a worker,
// comes to on the loop thread: prints its console lines in the order they
// were written, then throws its failure (a SleepLogError naming the file, the
// row and field where that applies, and the reason) or gives the turn.
SleepLogTurn takeSleepLogTurn(SleepLogAnalysis analysis);

}  // namespace nocturna
