/*
 * Clears the seams, the log folder path and the error appendix between tests.
 */
#include "tests/support/process_state.h"

#include "app/logs/log_files.h"
#include "app/platform/seams.h"

namespace nocturna::testing {

void resetProcessState() {
    Seams::reset();
    setLocalLogsFolderPath(std::nullopt);
    setErrorAppendix({});
}

}  // namespace nocturna::testing
