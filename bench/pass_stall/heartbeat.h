#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <vector>

namespace nocturna::bench {

// What the gaps between heartbeats say about the event loop.
struct StallFigures {
    double longestMs = 0;
    double p99Ms = 0;
    int over50Ms = 0;
    int over100Ms = 0;
    int beats = 0;
};

// A timer on the event loop that notes the time between its ticks. A tick
// comes late only when the loop was busy with something else, so the longest
// gap is the longest time the loop could not answer (a window could not
// repaint). The time from the last tick to stop() counts as a gap too, so a
// stall at the very end is not lost.
class Heartbeat {
public:
    explicit Heartbeat(int periodMs);

    void start();
    void stop();
    StallFigures figures() const;

private:
    void beat();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    std::vector<qint64> gapsNs_;
};

}  // namespace nocturna::bench
