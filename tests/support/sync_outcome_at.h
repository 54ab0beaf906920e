#pragma once

#include "app/outcome/sync_outcome.h"

#include <QDateTime>

#include <optional>

namespace nocturna::testing {

// An outcome finished at `at`, failed for `failure` or delivered, with counts.
inline SyncOutcome outcomeAt(const QDateTime& at, std::optional<SyncFailure> failure, int alarms = 0, int nights = 0) {
    SyncOutcome outcome{at, failure};
    outcome.alarmsSent = alarms;
    outcome.nightsSent = nights;
    return outcome;
}

}  // namespace nocturna::testing
