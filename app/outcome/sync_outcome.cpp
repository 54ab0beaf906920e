#include "app/outcome/sync_outcome.h"

#include "app/platform/seams.h"
#include "app/logs/failure_log.h"
#include "app/scan/scan_cycle.h"
#include "app/startup/startup_sequence.h"
#include "app/outcome/sync_outcome_table.h"

namespace nocturna {
namespace {

std::size_t slot(SyncPass pass) { return pass == SyncPass::alarmsAndLogs ? 0 : 1; }

}  // namespace

SyncOutcome outcomeNow(std::optional<SyncFailure> failure) { return {Seams::clock().now(), failure}; }

SyncOutcome cycleOutcome(const ScanCycleReport& report, const std::optional<SyncFailure>& firstRequestFailure,
                         bool sawRetries) {
    const bool delivered = report.completed && report.alarms.failed == 0 && report.sleepLogs.failed == 0;
    std::optional<SyncFailure> failure;
    if (!delivered) {
        failure = report.failure ? report.failure : firstRequestFailure;
        if (!failure) {
            failure = SyncFailure{};
        }
    } else {
        failure = report.folderProblem;
    }
    SyncOutcome outcome = outcomeNow(failure);
    outcome.alarmsSent = report.alarms.sent;
    outcome.nightsSent = report.sleepLogs.sent;
    outcome.afterRetries = !failure && sawRetries;
    return outcome;
}

bool announcesRegistration(const ScanCycleReport& report, const SyncOutcome& outcome) {
    return report.foundNewSleepLogs && !outcome.failure;
}

SyncOutcomes& SyncOutcomes::shared() {
    static SyncOutcomes instance;
    return instance;
}

void SyncOutcomes::record(SyncPass pass, SyncOutcome outcome) {
    kept_[slot(pass)] = outcome;
    try {
        storeSyncOutcome(InitSyncTool::database(), pass, outcome);
    } catch (const std::exception& error) {
        qCWarning(lcDatabase, "the last sync outcome is kept for this run only: %s", error.what());
    }
    Q_EMIT recorded();
}

std::optional<SyncOutcome> SyncOutcomes::last(SyncPass pass) const {
    if (kept_[slot(pass)]) {
        return kept_[slot(pass)];
    }
    try {
        return storedSyncOutcome(InitSyncTool::database(), pass);
    } catch (const std::exception&) {
        // No database yet, or one that cannot be read: nothing to show.
        return std::nullopt;
    }
}

bool SyncOutcomes::fromEarlierRun(SyncPass pass) const { return !kept_[slot(pass)].has_value(); }

void SyncOutcomes::resetForTests() { kept_ = {}; }

}  // namespace nocturna
