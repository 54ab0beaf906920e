#pragma once

#include "app/outcome/failure_watch.h"
#include "app/scan/scan_services.h"

#include <qcoro/qcorotask.h>

namespace nocturna {

// One pass over the state folder: refreshes the access token, then registers
// the sensors of every state-info file in it. False when no state folder is
// set; throws when the folder or a file cannot be read or a registration
// fails (after logging why). Every pass leaves its outcome with the
// services' SyncOutcomes.
// Within a larger pass, `enclosing` watches its requests too.
QCoro::Task<bool> runStatePass(ScanServices& services, HttpFailureWatch* enclosing = nullptr);

// A pass whose starter does not wait for it (a timer's, the one after a
// login): its failure, which the pass logged, goes to the error log too and
// never reaches the starter.
QCoro::Task<> runUnattendedStatePass(ScanServices& services);

}  // namespace nocturna
