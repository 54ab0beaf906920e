#pragma once

#include <QString>

#include <chrono>

namespace nocturna {

struct Runtime;

// Why a run ends, and whether its work was ended yet. One per run.
struct RunEnding {
    // Notes why the run ends, as its last log line says it ("終了 chosen
    // from the menu"); the first reason given stands, so a sign-out that
    // follows the menu's choice does not rename it.
    void because(QString why) {
        if (reason.isEmpty()) {
            reason = std::move(why);
        }
    }

    QString reason;
    // Set as endRunWork begins. A request to end that comes while it waits
    // is not passed on: leaving the event loop again would cut the wait short.
    bool workEnded = false;
};

// Ends the run on purpose: notes why and leaves the event loop with the
// code, without closing the window (which only minimises it); endRunWork
// follows as the loop ends. A request that comes while the ending waits for
// the work under way does nothing: leaving the loop again would cut the wait
// short.
void requestRunEnd(Runtime& runtime, QString why, int exitCode);

// How long the end of a run waits for a request in flight before it aborts
// it, and then for the passes to notice.
inline constexpr std::chrono::seconds requestsInFlightLimit{5};
inline constexpr std::chrono::seconds afterAbortLimit{2};

// Ends the work of the run, once; later calls do nothing. No timer starts a
// pass from now on, waits between tries end at once and no try begins, so a
// pass ends after the step under way with what it did not record left new.
// Runs the event loop until the timers' passes and the window's tasks have
// ended: a try still in flight after `requestsInFlightLimit` is aborted.
// Then writes one line to the day's log: why the run ended and what stays
// new for the next start.
void endRunWork(Runtime& runtime);

}  // namespace nocturna
