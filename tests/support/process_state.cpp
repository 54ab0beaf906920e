#include "tests/support/process_state.h"

#include "app/logs/log_files.h"
#include "app/platform/seams.h"
#include "app/scan/file_workers.h"

namespace nocturna::testing {

void resetProcessState() {
    Seams::reset();
    setLocalLogsFolderPath(std::nullopt);
    setErrorAppendix({});
    setFileWorkerCount(0);
}

}  // namespace nocturna::testing
