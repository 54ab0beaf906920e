#pragma once

#include <QDateTime>

namespace nocturna {

// Local wall-clock time. Log dating, retention, rate limits and the midnight
// and noon ticks all read the time through this, so tests can pin it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace nocturna
