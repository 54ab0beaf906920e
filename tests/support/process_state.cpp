#include "tests/support/process_state.h"

#include "app/cloud/cloud_client.h"
#include "app/platform/seams.h"
#include "app/scan/file_workers.h"
#include "app/startup/startup_sequence.h"
#include "app/scan/known_sensor_parameters.h"
#include "app/outcome/sync_outcome.h"
#include "app/diagnostics/network_diagnostics.h"

namespace nocturna::testing {

void resetProcessState() {
    Seams::reset();
    InitSyncTool::resetForTests();
    HttpManager::resetForTests();
    resetWindowsCMDLogoForTests();
    savedIotSensor01ParameterModels().clear();
    SyncOutcomes::shared().resetForTests();
    setFileWorkerCount(0);
}

}  // namespace nocturna::testing
