#include "bench/pass_stall/measured_cycle.h"

#include <QElapsedTimer>

namespace nocturna::bench {

QCoro::Task<CycleFigures> measureOneCycle(ScanServices& services, int heartbeatMs) {
    CycleFigures figures;
    figures.peakRestarted = restartPeakResident();
    figures.residentBeforeKib = residentKib();
    const CpuSeconds cpuBefore = cpuSecondsSoFar();
    Heartbeat heartbeat(heartbeatMs);
    QElapsedTimer wall;
    heartbeat.start();
    wall.start();
    // The task runs at once up to its first wait: that stretch is inside the
    // heartbeat's first gap.
    figures.report = co_await runScanCycle(services);
    figures.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    heartbeat.stop();
    const CpuSeconds cpuAfter = cpuSecondsSoFar();
    figures.cpu = {cpuAfter.process - cpuBefore.process, cpuAfter.thisThread - cpuBefore.thisThread};
    figures.peakResidentKib = peakResidentKib();
    figures.stalls = heartbeat.figures();
    co_return figures;
}

}  // namespace nocturna::bench
