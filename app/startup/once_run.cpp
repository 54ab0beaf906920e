/*
 * Runs start-up, login, the state pass and one scan cycle in that order and turns the outcome into
 * an exit code. A failed start-up or login ends the run at once, while a failed state pass is only
 * remembered and the scan still goes ahead. Expected outcomes are printed to stderr by the inner
 * steps; what they let through is caught and logged by the outer function, which also notes the
 * exit code.
 */
#include "app/startup/once_run.h"

#include "app/cloud/cloud_api.h"
#include "app/logs/log_categories.h"
#include "app/logs/log_files.h"
#include "app/scan/scan_cycle.h"
#include "app/scan/state_pass.h"
#include "app/startup/startup_sequence.h"

#include <cstdio>

namespace nocturna {
namespace {

void report(const char* what, const std::exception& error) { std::fprintf(stderr, "%s: %s\n", what, error.what()); }

// Starts with "; " because it is appended to the line of counts; a completed cycle adds nothing.
QByteArray cycleEnding(const ScanCycleReport& cycle) {
    if (cycle.completed) {
        return QByteArray();
    }
    if (!cycle.recordProblem.isEmpty()) {
        return ("; the cycle stopped: " + cycle.recordProblem).toUtf8();
    }
    return "; the cycle stopped early (see the log files)";
}

// A refused login is printed here and gives false, while an exception is left to the caller to
// print, so neither is reported twice.
QCoro::Task<bool> logIn(Runtime& runtime) {
    const Configuration& config = runtime.context.configuration();
    const QString id = require(config.id, "id");
    const QString pw = require(config.pw, "pw");
    const LoginEnding ending = co_await getToken(runtime.cloud, id, pw);
    if (!ending) {
        std::fprintf(stderr, "login failed: %s\n", loginFailureCause(ending).toUtf8().constData());
        co_return false;
    }
    co_return true;
}

QCoro::Task<int> runOnceSteps(Runtime& runtime) {
    try {
        runStartup(runtime, Scheduling::once);
    } catch (const std::exception& error) {
        report("start-up failed", error);
        co_return 1;
    }
    try {
        if (!co_await logIn(runtime)) {
            co_return 1;
        }
    } catch (const std::exception& error) {
        report("login failed", error);
        co_return 1;
    }
    // Carries a failure of the state pass past the scan to the final result.
    int status = 0;
    try {
        co_await runStatePass(runtime.services);
    } catch (const std::exception& error) {
        report("state-info pass failed", error);
        status = 1;
    }
    // Not guarded here: an exception from the scan goes to runOnce.
    const ScanCycleReport cycle = co_await runScanCycle(runtime.services);
    // Waiting sleep logs are shown only when there are some, and they do not affect the exit code.
    const QByteArray waiting =
        cycle.sleepLogs.waiting > 0 ? QByteArray(", ") + QByteArray::number(cycle.sleepLogs.waiting) + " waiting" : "";
    std::fprintf(stderr, "alarms: %d sent, %d skipped, %d failed; sleep logs: %d sent, %d skipped, %d failed%s%s\n",
                 cycle.alarms.sent, cycle.alarms.skipped, cycle.alarms.failed, cycle.sleepLogs.sent,
                 cycle.sleepLogs.skipped, cycle.sleepLogs.failed, waiting.constData(), cycleEnding(cycle).constData());
    // Skipped items count as undelivered: 3 alarms sent and 1 skipped end with code 1. When all is
    // delivered, the state pass still decides between 0 and 1.
    const bool allDelivered =
        cycle.completed &&
        cycle.alarms.skipped + cycle.alarms.failed + cycle.sleepLogs.skipped + cycle.sleepLogs.failed == 0;
    co_return allDelivered ? status : 1;
}

}  // namespace

QCoro::Task<int> runOnce(Runtime& runtime) {
    // Starts as a failure, so an exception caught below leaves 1.
    int exitCode = 1;
    try {
        exitCode = co_await runOnceSteps(runtime);
    } catch (const std::exception& error) {
        qCCritical(lcSync, "the run ended with an unexpected error: %s", error.what());
    } catch (...) {
        qCCritical(lcSync, "the run ended with an unexpected error");
    }
    // Only once the log folder is known: a start-up that failed before has
    // nowhere to write.
    if (runtime.logs.hasFolder()) {
        runtime.logs.write(QStringLiteral("Application exit: the single run ended with exit code %1").arg(exitCode),
                           category::configurationInfo);
    }
    co_return exitCode;
}

}  // namespace nocturna
