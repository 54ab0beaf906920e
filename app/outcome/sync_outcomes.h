#pragma once

#include "app/outcome/sync_outcome.h"

#include <QObject>

#include <array>
#include <optional>

namespace nocturna {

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
