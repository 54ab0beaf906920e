#include "app/startup/scan_timers.h"

#include "app/cloud/cloud_api.h"
#include "app/logs/log_files.h"
#include "app/scan/scan_cycle.h"
#include "app/scan/state_pass.h"
#include "app/startup/startup_error.h"

#include <QTimer>

#include <chrono>

namespace nocturna {
namespace {

// The range was checked when the configuration was read.
std::chrono::minutes scanPeriod(const std::optional<qint64>& minutes, const char* key) {
    return std::chrono::minutes(require(minutes, key));
}

}  // namespace

ScanTimers::ScanTimers(ScanServices& services) : services_(services) {}

ScanTimers::~ScanTimers() = default;

std::unique_ptr<QTimer> ScanTimers::periodicTimer(std::chrono::minutes period, void (ScanTimers::*tick)()) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(period);
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, [this, tick] { (this->*tick)(); });
    timer->start();
    return timer;
}

// A scan tick starts its scan at once while a login token is held; the
// scan's entries written before its first wait precede the tick's own.
// Without a token (the login at start got no reply), the tick logs in first,
// within the once-a-minute limit of every renewed login, and scans when that
// worked.
template <typename StartScan>
void ScanTimers::scanTick(const QString& text, SyncPass pass, StartScan startScan) {
    if (stopped_) {
        return;
    }
    if (!services_.cloud.tokenModel) {
        passes_.adopt(logInThenScan(text, pass, std::move(startScan)));
        return;
    }
    passes_.adopt(startScan());
    services_.logs.write(text, category::autoProcessInfo);
}

// A tick whose login failed too is a pass that failed for the login's
// reason: refused, or no reply from the cloud.
template <typename StartScan>
QCoro::Task<> ScanTimers::logInThenScan(QString text, SyncPass pass, StartScan startScan) {
    if (co_await logInWhenTokenless(services_.cloud)) {
        auto scan = startScan();
        services_.logs.write(text, category::autoProcessInfo);
        co_await scan;
        co_return;
    }
    services_.logs.write(text + QStringLiteral("\nNo Token!!! Jumped"), category::autoProcessInfo);
    const std::optional<LoginEnding>& lastLogin = services_.cloud.loginRenewal.lastEnding();
    const SyncFailure failure =
        lastLogin && !*lastLogin ? syncFailureOf(*lastLogin) : SyncFailure{SyncFailure::Kind::loginFailed};
    services_.outcomes.record(pass, outcomeNow(services_.seams.clock(), failure));
}

void ScanTimers::stop() {
    stopped_ = true;
    for (QTimer* timer : {alarmAndLogs_.get(), stateInfo_.get(), diskSpace_.get()}) {
        if (timer) {
            timer->stop();
        }
    }
}

void ScanTimers::arm(Scheduling scheduling) {
    const Configuration& config = services_.context.configuration();
    const bool periodic = scheduling == Scheduling::periodic;
    // A single run checks the timer settings as a periodic start would, so
    // that a configuration passes or fails the same way in both modes.
    try {
        if (require(config.logsIsAutoScanning, "logsIsAutoScanning")) {
            const std::chrono::minutes period = scanPeriod(config.logsAutoScanningMinute, "logsAutoScanningMinute");
            if (periodic) {
                alarmAndLogs_ = periodicTimer(period, &ScanTimers::alarmAndLogsTick);
            }
        }
        if (require(config.stateInfoIsAutoScanning, "stateInfoIsAutoScanning")) {
            const std::chrono::minutes period =
                scanPeriod(config.stateInfoAutoScanningMinute, "stateInfoAutoScanningMinute");
            if (periodic) {
                stateInfo_ = periodicTimer(period, &ScanTimers::stateInfoTick);
            }
        }
    } catch (const ConfigError& error) {
        throw StartupError::configInvalid(services_.context.configPath(), error);
    }
    diskSpaceTick();
    if (periodic) {
        diskSpace_ = periodicTimer(std::chrono::hours(1), &ScanTimers::diskSpaceTick);
    }
}

void ScanTimers::alarmAndLogsTick() {
    scanTick(QStringLiteral("automatically Alarm And Logs scanning begin"), SyncPass::alarmsAndLogs,
             [this] { return runScanCycle(services_); });
}

void ScanTimers::stateInfoTick() {
    scanTick(QStringLiteral("automatically StateFolder scanning begin"), SyncPass::stateInfo,
             [this] { return runUnattendedStatePass(services_); });
}

void ScanTimers::diskSpaceTick() { services_.logs.checkDiskSpace(); }

}  // namespace nocturna
