#include "tools/folder_scanner.h"

namespace nocturna {

QCoro::Task<> toScanTargetFolder() {
    co_return;
}

}  // namespace nocturna
