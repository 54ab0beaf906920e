#pragma once

#include "app/scan/scan_services.h"
#include "app/tasks/task_group.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class QTimer;

namespace nocturna {

// Whether the start-up arms the periodic timers. A single run (--once) arms
// none: a timer's cycle could otherwise take the run's place and still be
// uploading when the process ends.
enum class Scheduling { periodic, once };

// The alarm-and-logs, state-info and disk-space timers the start-up arms,
// and the passes their ticks started. Lives on the event-loop thread; its
// passes end with it.
class ScanTimers {
public:
    explicit ScanTimers(ScanServices& services);
    ~ScanTimers();
    ScanTimers(const ScanTimers&) = delete;
    ScanTimers& operator=(const ScanTimers&) = delete;

    // Checks the timer settings of the configuration (throws StartupError
    // when one is invalid), runs the disk-space check once and, when
    // periodic, arms the timers.
    void arm(Scheduling scheduling);

    // For the end of the run: no tick starts a pass from now on.
    void stop();
    // Whether a pass a tick started still runs.
    bool passesRunning() { return passes_.anyRunning(); }
    // Runs the event loop until the passes the ticks started have ended, for
    // at most `limit`. True when they all ended.
    bool waitPassesEnded(std::chrono::milliseconds limit) { return passes_.waitEnded(limit); }

    // Timer ticks, reachable without waiting for the timers.
    void alarmAndLogsTick();
    void stateInfoTick();
    void diskSpaceTick();

    QTimer* alarmAndLogsTimer() const { return alarmAndLogs_.get(); }
    QTimer* stateInfoTimer() const { return stateInfo_.get(); }
    QTimer* diskSpaceTimer() const { return diskSpace_.get(); }

private:
    std::unique_ptr<QTimer> periodicTimer(std::chrono::minutes period, void (ScanTimers::*tick)());
    template <typename StartScan>
    void scanTick(const QString& text, SyncPass pass, StartScan startScan);
    template <typename StartScan>
    QCoro::Task<> logInThenScan(QString text, SyncPass pass, StartScan startScan);

    ScanServices& services_;
    TaskGroup passes_;
    std::unique_ptr<QTimer> alarmAndLogs_;
    std::unique_ptr<QTimer> stateInfo_;
    std::unique_ptr<QTimer> diskSpace_;
    bool stopped_ = false;
};

}  // namespace nocturna
