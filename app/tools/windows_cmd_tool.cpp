/*
 * Coroutines that finish at once, one doing nothing and the other yielding no value.
 */
#include "tools/windows_cmd_tool.h"

namespace nocturna {

QCoro::Task<> windowsCMD() {
    co_return;
}

QCoro::Task<std::optional<QString>> windowsCMDLogo() {
    co_return std::nullopt;
}

}  // namespace nocturna
