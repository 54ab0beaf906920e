#pragma once

namespace nocturna {

// What one pass did with the items it found new: delivered (a reply came and
// they are recorded), skipped (unreadable, logged) or failed (no reply: they
// stay new and go again next time).
struct DeliveryCount {
    int sent = 0;
    int skipped = 0;
    int failed = 0;

    DeliveryCount& operator+=(const DeliveryCount& other) {
        sent += other.sent;
        skipped += other.skipped;
        failed += other.failed;
        return *this;
    }
};

}  // namespace nocturna
