#pragma once

#include "app/scan/scan_cycle.h"
#include "bench/pass_stall/heartbeat.h"
#include "bench/pass_stall/process_usage.h"

#include <qcoro/qcorotask.h>

namespace nocturna::bench {

// One alarm-and-logs cycle and what it cost.
struct CycleFigures {
    ScanCycleReport report;
    StallFigures stalls;
    double wallSeconds = 0;
    CpuSeconds cpu;
    long residentBeforeKib = 0;
    long peakResidentKib = 0;
    // Whether the peak started over at the cycle's start; if not, the peak
    // may be from before it.
    bool peakRestarted = false;
};

// Runs one real cycle of the run's passes on the event loop, with a heartbeat of
// `heartbeatMs` beside it from the moment the cycle starts until it ends.
QCoro::Task<CycleFigures> measureOneCycle(ScanServices& services, int heartbeatMs);

}  // namespace nocturna::bench
