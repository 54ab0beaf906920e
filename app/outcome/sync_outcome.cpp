#include "app/outcome/sync_outcome.h"

#include "app/platform/seams.h"

namespace nocturna {

SyncOutcome outcomeNow(std::optional<SyncFailure> failure) { return {Seams::clock().now(), failure}; }

}  // namespace nocturna
