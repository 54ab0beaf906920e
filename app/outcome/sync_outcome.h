#pragma once

#include "app/outcome/sync_failure.h"
#include "app/platform/clock.h"

#include <QDateTime>

#include <optional>

namespace nocturna {

// The two kinds of pass whose last outcome the window shows.
enum class SyncPass { alarmsAndLogs, stateInfo };

// How one pass ended.
struct SyncOutcome {
    QDateTime finishedAt;
    // Nothing when the pass delivered everything it found.
    std::optional<SyncFailure> failure;
    int alarmsSent = 0;
    int nightsSent = 0;
    // A request of the pass succeeded only when tried again. Shown for this
    // run only; the record keeps the outcome without it.
    bool afterRetries = false;

    bool operator==(const SyncOutcome&) const = default;
};

// An outcome that ends now, by this clock.
SyncOutcome outcomeNow(const Clock& clock, std::optional<SyncFailure> failure);

}  // namespace nocturna
