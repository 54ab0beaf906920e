#pragma once

#include "app/outcome/sync_outcome.h"

#include <QObject>

#include <array>
#include <optional>

namespace nocturna {

class AppContext;

// Keeps the last outcome of each pass for this run and in the record, so
// that the window shows it again after a restart. One per run; lives on the
// event-loop thread.
class SyncOutcomes : public QObject {
    Q_OBJECT

public:
    explicit SyncOutcomes(const AppContext& context) : context_(context) {}

    // Keeps the outcome and stores it. A database that is not open or cannot
    // take it leaves the outcome for this run only: recording never fails.
    void record(SyncPass pass, SyncOutcome outcome);
    // This run's last outcome, else the stored one; nothing when there is
    // neither or the database cannot be read.
    std::optional<SyncOutcome> last(SyncPass pass) const;
    // Whether last() is the stored outcome of an earlier run: no pass of
    // this kind has ended in this run yet.
    bool fromEarlierRun(SyncPass pass) const;

Q_SIGNALS:
    void recorded();

private:
    const AppContext& context_;
    std::array<std::optional<SyncOutcome>, 2> kept_;
};

}  // namespace nocturna
