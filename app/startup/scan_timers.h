#pragma once

class QTimer;

namespace nocturna {

// Whether the start-up arms the periodic timers. A single run (--once) arms
// none: a timer's cycle could otherwise take the run's place and still be
// uploading when the process ends.
enum class Scheduling { periodic, once };

// The alarm-and-logs, state-info and disk-space timers the start-up arms.
// They live on the event-loop thread until the process ends.
class ScanTimers {
public:
    // Checks the timer settings of the configuration (throws StartupError
    // when one is invalid), runs the disk-space check once and, when
    // periodic, arms the timers.
    static void arm(Scheduling scheduling);

    // Timer ticks, reachable without waiting for the timers.
    static void alarmAndLogsTick();
    static void stateInfoTick();
    static void diskSpaceTick();

    static QTimer* alarmAndLogsTimer();
    static QTimer* stateInfoTimer();
    static QTimer* diskSpaceTimer();

    // Stops and drops the timers so a test can start the sequence afresh.
    static void resetForTests();
};

}  // namespace nocturna
