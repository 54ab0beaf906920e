#include "tools/state_info_tool.h"

namespace nocturna {

QCoro::Task<bool> toProcessStateInfo() {
    co_return false;
}

void startStateInfoPass() {
    toProcessStateInfo();
}

}  // namespace nocturna
