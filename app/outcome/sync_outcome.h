#pragma once

#include "app/outcome/sync_failure.h"

#include <QDateTime>
#include <QObject>

#include <array>
#include <optional>

namespace nocturna {

struct ScanCycleReport;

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

// An outcome that ends now, by the program's clock.
SyncOutcome outcomeNow(std::optional<SyncFailure> failure);

// The outcome of an alarm-and-logs cycle: it failed when a step stopped it or
// an upload got no reply. Its reason is what stopped it when that names a
// cause the user can act on, else the first request of the cycle that failed.
// A cycle that delivered what it found still failed when an input folder is
// not set or lacks its file: what that folder should hold never arrives.
// `sawRetries`: a request of the cycle had to be tried again.
SyncOutcome cycleOutcome(const ScanCycleReport& report, const std::optional<SyncFailure>& firstRequestFailure,
                         bool sawRetries = false);

// Whether the cycle ends with the toast "登録しました。": it found new sleep
// logs and its outcome is a success. A cycle that found none ends quietly.
bool announcesRegistration(const ScanCycleReport& report, const SyncOutcome& outcome);

// Keeps the last outcome of each pass for this run and in the database, so
// that the window shows it again after a restart. Lives on the event-loop
// thread.
class SyncOutcomes : public QObject {
    Q_OBJECT

public:
    static SyncOutcomes& shared();

    // Keeps the outcome and stores it. A database that is not open or cannot
    // take it leaves the outcome for this run only: recording never fails.
    void record(SyncPass pass, SyncOutcome outcome);
    // This run's last outcome, else the stored one; nothing when there is
    // neither or the database cannot be read.
    std::optional<SyncOutcome> last(SyncPass pass) const;
    // Whether last() is the stored outcome of an earlier run: no pass of
    // this kind has ended in this run yet.
    bool fromEarlierRun(SyncPass pass) const;

    // Forgets this run's outcomes; the stored ones stay.
    void resetForTests();

Q_SIGNALS:
    void recorded();

private:
    std::array<std::optional<SyncOutcome>, 2> kept_;
};

}  // namespace nocturna
