#include "tests/support/process_state.h"

#include "app/http_tools/http_manager.h"
#include "app/platform/seams.h"
#include "app/tools/file_workers.h"
#include "app/tools/init_sync_tool.h"
#include "app/tools/saved_parameter_models.h"
#include "app/tools/sync_outcome.h"
#include "app/tools/windows_cmd_tool.h"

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
