#include "tests/support/process_state.h"

#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"
#include "app/diagnostics/network_diagnostics.h"
#include "app/logs/log_files.h"
#include "app/outcome/sync_outcomes.h"
#include "app/platform/seams.h"
#include "app/scan/file_workers.h"
#include "app/scan/known_sensor_parameters.h"
#include "app/startup/scan_timers.h"

namespace nocturna::testing {

void forgetStartUp() {
    AppContext::resetForTests();
    ScanTimers::resetForTests();
    setLocalLogsFolderPath(std::nullopt);
}

void resetProcessState() {
    Seams::reset();
    forgetStartUp();
    setErrorAppendix(rateLimitedDiagnostics());
    CloudClient::resetForTests();
    knownSensorParameters().clear();
    SyncOutcomes::shared().resetForTests();
    setFileWorkerCount(0);
}

}  // namespace nocturna::testing
