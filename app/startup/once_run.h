#pragma once

#include "app/startup/runtime.h"

#include <qcoro/qcorotask.h>

namespace nocturna {

// The run without a window: start-up, then the work that is due once, with
// the notices on standard error. Yields the process exit code.
QCoro::Task<int> runOnce(Runtime& runtime);

}  // namespace nocturna
