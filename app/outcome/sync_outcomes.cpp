/*
 * Holds each pass's latest outcome in memory with the database as fallback: record fills the
 * memory slot, stores the row and signals, while last asks the slot first.
 */
#include "app/outcome/sync_outcomes.h"

#include "app/context/app_context.h"
#include "app/logs/log_categories.h"
#include "app/outcome/sync_outcome_table.h"

namespace nocturna {
namespace {

std::size_t slot(SyncPass pass) { return pass == SyncPass::alarmsAndLogs ? 0 : 1; }

}  // namespace

void SyncOutcomes::record(SyncPass pass, SyncOutcome outcome) {
    // Filled before the store, so a database that throws still leaves last() the new outcome.
    kept_[slot(pass)] = outcome;
    try {
        storeSyncOutcome(context_.database(), pass, outcome);
    } catch (const std::exception& error) {
        qCWarning(lcDatabase, "the last sync outcome is kept for this run only: %s", error.what());
    }
    // Sent after a failed store too.
    Q_EMIT recorded();
}

std::optional<SyncOutcome> SyncOutcomes::last(SyncPass pass) const {
    if (kept_[slot(pass)]) {
        return kept_[slot(pass)];
    }
    try {
        return storedSyncOutcome(context_.database(), pass);
    } catch (const std::exception&) {
        // No database yet, or one that cannot be read: nothing to show.
        return std::nullopt;
    }
}

bool SyncOutcomes::fromEarlierRun(SyncPass pass) const { return !kept_[slot(pass)].has_value(); }

}  // namespace nocturna
