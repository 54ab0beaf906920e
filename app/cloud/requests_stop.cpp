/*
 * Latches the end of the run and signals waits and tries separately.
 */
#include "app/cloud/requests_stop.h"

namespace nocturna {

void RequestsStop::stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    Q_EMIT waitsCancelled();
}

void RequestsStop::abortTries() { Q_EMIT triesAborted(); }

}  // namespace nocturna
