#pragma once

#include <qcoro/qcorotask.h>

namespace nocturna {

// One pass over the state folder: refreshes the access token, then registers
// the sensors of every state-info file in it. False when no state folder is
// set; throws when the folder or a file cannot be read or a registration
// fails (after logging why). Every pass leaves its outcome in SyncOutcomes.
QCoro::Task<bool> toProcessStateInfo();

// Starts a pass without waiting for it; its failure never reaches the caller.
void startStateInfoPass();

}  // namespace nocturna
