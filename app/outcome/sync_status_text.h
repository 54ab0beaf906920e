#pragma once

#include "app/outcome/sync_outcome.h"

#include <QString>

#include <optional>

namespace nocturna {

// The two lines under the sync button: when the last alarm-and-logs cycle
// ended, whether it delivered everything, how many alarms and nights it sent
// and, when it failed, the short reason; then the same for the last state
// pass. Built from kinds and numbers only, so it never shows a secret.
// An outcome kept from an earlier run is marked so: after a restart, its
// failure is not this run's.
struct EarlierRunOutcomes {
    bool cycle = false;
    bool statePass = false;
};
QString syncStatusText(const std::optional<SyncOutcome>& cycle, const std::optional<SyncOutcome>& statePass,
                       EarlierRunOutcomes earlier = {});

}  // namespace nocturna
