#pragma once

#include "app/outcome/notice_board.h"
#include "app/outcome/sync_failure.h"
#include "app/outcome/sync_outcome.h"
#include "app/startup/startup_error.h"

#include <QString>

#include <exception>
#include <optional>

namespace nocturna {

// A notice as the user reads it, and whether it is shown centred (the
// failures of requests are).
struct NoticeText {
    QString text;
    bool centred = false;
};

NoticeText noticeText(const Notice& notice);

// The short reason shown for a failed pass, such as "接続できません" or
// "サーバーエラー 500".
QString syncFailureReason(const SyncFailure& failure);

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

// What the user is told about a start-up that failed: what the step could
// not do, with the file or folder and the configuration key where there is
// one; for any other error a general sentence followed by its own text.
QString startupFailureExplanation(const std::exception& error);

}  // namespace nocturna
