/*
 * Takes CPU time from getrusage and memory figures from Linux's /proc. The CPU figures are running
 * totals, so a caller subtracts an earlier reading from a later one, both taken on the same
 * thread. The memory peak only rises until restartPeakResident sets it back, so that call belongs
 * before the stretch to be measured.
 */
#include "bench/pass_stall/process_usage.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace nocturna::bench {
namespace {

double secondsOf(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double cpuSecondsOf(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return secondsOf(usage);
}

long statusKib(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return -1;
    }
    long kib = -1;
    char line[256];
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        // The colon must follow at once, so a longer field name with the same beginning does not
        // match.
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            std::sscanf(line + length + 1, "%ld", &kib);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

}  // namespace

CpuSeconds cpuSecondsSoFar() { return {cpuSecondsOf(RUSAGE_SELF), cpuSecondsOf(RUSAGE_THREAD)}; }

long residentKib() { return statusKib("VmRSS"); }

long peakResidentKib() { return statusKib("VmHWM"); }

bool restartPeakResident() {
    std::FILE* clearRefs = std::fopen("/proc/self/clear_refs", "w");
    if (!clearRefs) {
        return false;
    }
    const bool written = std::fputs("5", clearRefs) >= 0;
    // fputs may only fill the buffer, so a refused write can first show when fclose flushes it.
    return std::fclose(clearRefs) == 0 && written;
}

}  // namespace nocturna::bench
