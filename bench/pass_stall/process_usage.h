#pragma once

namespace nocturna::bench {

// CPU time used so far, in seconds (user and system together).
struct CpuSeconds {
    // Every thread of the process, the in-process stand-in cloud's included.
    double process = 0;
    // The calling thread alone: called on the event-loop thread, the work
    // the loop itself did.
    double thisThread = 0;
};

CpuSeconds cpuSecondsSoFar();

// Resident memory from /proc/self/status, in KiB; -1 when it cannot be read.
long residentKib();
long peakResidentKib();

// Starts the peak over from the present resident size (Linux clear_refs), so
// that what came before, such as writing the sample tree, does not count.
// False when the kernel refused.
bool restartPeakResident();

}  // namespace nocturna::bench
