#include "app/startup/scan_timers.h"

#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"
#include "app/logs/log_files.h"
#include "app/outcome/sync_outcomes.h"
#include "app/scan/scan_cycle.h"
#include "app/scan/state_pass.h"
#include "app/startup/startup_error.h"
#include "app/tasks/task_group.h"

#include <QTimer>

#include <chrono>
#include <memory>

namespace nocturna {
namespace {

struct Timers {
    // The passes the ticks started.
    TaskGroup passes;
    std::unique_ptr<QTimer> alarmAndLogs;
    std::unique_ptr<QTimer> stateInfo;
    std::unique_ptr<QTimer> diskSpace;
};

Timers& timers() {
    static Timers instance;
    return instance;
}

std::unique_ptr<QTimer> periodicTimer(std::chrono::milliseconds period, void (*tick)()) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(period);
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, tick);
    timer->start();
    return timer;
}

// The range was checked when the configuration was read.
std::chrono::minutes scanPeriod(const std::optional<qint64>& minutes, const char* key) {
    return std::chrono::minutes(require(minutes, key));
}

// A scan tick starts its scan only while a login token is held; the scan's
// entries written before its first wait precede the tick's own. A tick
// without a token is a pass that failed for want of a login.
void scanTick(const QString& text, SyncPass pass, void (*startScan)(TaskGroup& passes)) {
    if (!CloudClient::shared().tokenModel) {
        writeLogEntry(text + QStringLiteral("\nNo Token!!! Jumped"), category::autoProcessInfo);
        SyncOutcomes::shared().record(pass, outcomeNow(SyncFailure{SyncFailure::Kind::loginFailed}));
        return;
    }
    startScan(timers().passes);
    writeLogEntry(text, category::autoProcessInfo);
}

}  // namespace

void ScanTimers::arm(Scheduling scheduling) {
    const Configuration& config = AppContext::configuration();
    const bool periodic = scheduling == Scheduling::periodic;
    // A single run checks the timer settings as a periodic start would, so
    // that a configuration passes or fails the same way in both modes.
    try {
        if (require(config.logsIsAutoScanning, "logsIsAutoScanning")) {
            const std::chrono::minutes period = scanPeriod(config.logsAutoScanningMinute, "logsAutoScanningMinute");
            if (periodic) {
                timers().alarmAndLogs = periodicTimer(period, &alarmAndLogsTick);
            }
        }
        if (require(config.stateInfoIsAutoScanning, "stateInfoIsAutoScanning")) {
            const std::chrono::minutes period =
                scanPeriod(config.stateInfoAutoScanningMinute, "stateInfoAutoScanningMinute");
            if (periodic) {
                timers().stateInfo = periodicTimer(period, &stateInfoTick);
            }
        }
    } catch (const ConfigError& error) {
        throw StartupError::configInvalid(AppContext::configPath(), error);
    }
    diskSpaceTick();
    if (periodic) {
        timers().diskSpace = periodicTimer(std::chrono::hours(1), &diskSpaceTick);
    }
}

void ScanTimers::alarmAndLogsTick() {
    scanTick(QStringLiteral("automatically Alarm And Logs scanning begin"), SyncPass::alarmsAndLogs,
             [](TaskGroup& passes) { passes.adopt(runScanCycle()); });
}

void ScanTimers::stateInfoTick() {
    scanTick(QStringLiteral("automatically StateFolder scanning begin"), SyncPass::stateInfo,
             [](TaskGroup& passes) { passes.adopt(runUnattendedStatePass()); });
}

void ScanTimers::diskSpaceTick() { checkDiskSpace(); }

QTimer* ScanTimers::alarmAndLogsTimer() { return timers().alarmAndLogs.get(); }
QTimer* ScanTimers::stateInfoTimer() { return timers().stateInfo.get(); }
QTimer* ScanTimers::diskSpaceTimer() { return timers().diskSpace.get(); }

void ScanTimers::resetForTests() { timers() = Timers{}; }

}  // namespace nocturna
