/*
 * Stamps a pass's result with the clock's time, counts at zero.
 */
#include "app/outcome/sync_outcome.h"

namespace nocturna {

SyncOutcome outcomeNow(const Clock& clock, std::optional<SyncFailure> failure) { return {clock.now(), failure}; }

}  // namespace nocturna
