#include "bench/pass_stall/heartbeat.h"

#include <algorithm>
#include <cmath>

namespace nocturna::bench {
namespace {

double toMs(qint64 ns) { return double(ns) / 1e6; }

}  // namespace

Heartbeat::Heartbeat(int periodMs) {
    // A coarse timer may fire up to 5 % late by design, which would read as a stall.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(periodMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
}

void Heartbeat::start() {
    gapsNs_.clear();
    gapsNs_.reserve(1 << 16);
    clock_.start();
    lastNs_ = 0;
    timer_.start();
}

void Heartbeat::stop() {
    timer_.stop();
    beat();
}

void Heartbeat::beat() {
    const qint64 now = clock_.nsecsElapsed();
    gapsNs_.push_back(now - lastNs_);
    lastNs_ = now;
}

StallFigures Heartbeat::figures() const {
    StallFigures figures;
    if (gapsNs_.empty()) {
        return figures;
    }
    std::vector<qint64> sorted = gapsNs_;
    std::sort(sorted.begin(), sorted.end());
    figures.beats = int(sorted.size());
    figures.longestMs = toMs(sorted.back());
    // Nearest rank: the smallest gap that at least 99 % of the gaps do not exceed.
    const auto rank = std::size_t(std::ceil(0.99 * double(sorted.size())));
    figures.p99Ms = toMs(sorted[std::max<std::size_t>(rank, 1) - 1]);
    figures.over50Ms = int(std::count_if(sorted.begin(), sorted.end(), [](qint64 gap) { return gap > 50'000'000; }));
    figures.over100Ms = int(std::count_if(sorted.begin(), sorted.end(), [](qint64 gap) { return gap > 100'000'000; }));
    return figures;
}

}  // namespace nocturna::bench
