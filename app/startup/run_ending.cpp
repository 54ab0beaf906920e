/*
 * Ending a run takes two steps: one function notes the reason and leaves the event loop, the other
 * stops the timers and the cloud, waits within a bound for running tasks and writes the closing
 * log line. The wording of that line comes from the scan memory as it stands after the waits.
 */
#include "app/startup/run_ending.h"

#include "app/logs/log_files.h"
#include "app/startup/runtime.h"

#include <QCoreApplication>

#include <algorithm>

namespace nocturna {
namespace {

// What the end of the run left of the work under way, in words.
QString whatStaysNew(const ScanMemory& memory, bool workUnderWay) {
    if (const std::optional<LeftNewByEnd>& left = memory.cycleCutShort) {
        if (left->alarms + left->sleepLogs == 0) {
            return QStringLiteral("the alarm-and-logs cycle was stopped with nothing it found left unrecorded");
        }
        return QStringLiteral(
                   "the alarm-and-logs cycle was stopped; %1 alarm(s) and %2 sleep log(s) not yet recorded stay new "
                   "for the next start")
            .arg(left->alarms)
            .arg(left->sleepLogs);
    }
    // Reached only when no counts were left behind, so the text can name no numbers.
    if (memory.cycleRunning) {
        return QStringLiteral(
            "the alarm-and-logs cycle did not end in time; what it had not recorded stays new for the next start");
    }
    if (workUnderWay) {
        return QStringLiteral(
            "the work under way was stopped; no alarm-and-logs cycle was running, so nothing stays "
            "new");
    }
    return QStringLiteral("nothing was under way");
}

}  // namespace

void requestRunEnd(Runtime& runtime, QString why, int exitCode) {
    if (runtime.ending.workEnded) {
        return;
    }
    runtime.ending.because(std::move(why));
    QCoreApplication::exit(exitCode);
}

void endRunWork(Runtime& runtime) {
    RunEnding& ending = runtime.ending;
    if (ending.workEnded) {
        return;
    }
    ending.workEnded = true;
    runtime.timers.stop();
    // Sampled before the cloud stops and the waits run, since afterwards finished tasks would no
    // longer show that work was interrupted.
    const bool workUnderWay = runtime.timers.passesRunning() || runtime.windowTasks.anyRunning();
    runtime.cloud.stop(requestsInFlightLimit);
    // One deadline covers both waits, 5 s + 2 s = 7 s. If the passes take 3 s, the window's tasks
    // get about 4 s; if the passes use it all, the remainder is clamped to zero rather than going
    // negative.
    const auto deadline = std::chrono::steady_clock::now() + requestsInFlightLimit + afterAbortLimit;
    const bool passesEnded = runtime.timers.waitPassesEnded(requestsInFlightLimit + afterAbortLimit);
    const auto left =
        std::max(std::chrono::milliseconds(0),
                 std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    const bool windowTasksEnded = runtime.windowTasks.waitEnded(left);
    if (!runtime.logs.hasFolder()) {
        return;
    }
    const QString reason = ending.reason.isEmpty() ? QStringLiteral("the event loop ended") : ending.reason;
    QString line = QStringLiteral("Application ended (%1): %2").arg(reason, whatStaysNew(runtime.memory, workUnderWay));
    if (!passesEnded || !windowTasksEnded) {
        line += QStringLiteral("; a task still running was left unfinished");
    }
    runtime.logs.write(line + QLatin1Char('.'), category::configurationInfo);
}

}  // namespace nocturna
