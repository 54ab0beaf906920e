#pragma once

#include <qcoro/qcorotask.h>

namespace nocturna {

// One pass over the state folder; false when no state folder is set.
QCoro::Task<bool> toProcessStateInfo();

// Starts a pass without waiting for it; its failure never reaches the caller.
void startStateInfoPass();

}  // namespace nocturna
