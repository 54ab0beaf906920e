/*
 * Awaits the start-up sequence and returns 0, or 1 after printing the reason to stderr.
 */
#include "tools/once_run.h"

#include "tools/init_sync_tool.h"

#include <cstdio>

namespace nocturna {

QCoro::Task<int> runOnce() {
    try {
        co_await InitSyncTool::getInstance();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "start-up failed: %s\n", error.what());
        co_return 1;
    }
    co_return 0;
}

}  // namespace nocturna
