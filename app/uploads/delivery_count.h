#pragma once

namespace nocturna {

// What one pass did with the items it found new: delivered (a reply came and
// they are recorded), skipped (unreadable, logged), failed (no reply, or the
// run ended before they went: they stay new and go again next time) or
// waiting (not ready yet, logged: they stay new for a later pass).
struct DeliveryCount {
    int sent = 0;
    int skipped = 0;
    int failed = 0;
    int waiting = 0;

    DeliveryCount& operator+=(const DeliveryCount& other) {
        sent += other.sent;
        skipped += other.skipped;
        failed += other.failed;
        waiting += other.waiting;
        return *this;
    }
};

}  // namespace nocturna
