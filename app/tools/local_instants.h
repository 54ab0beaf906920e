#pragma once

#include "tools/date_pattern.h"

namespace nocturna {

// Turns civil date-times into instants (milliseconds since the epoch) in the
// local time zone. Asking the zone is slow, so the midnight of the last day
// seen is kept: samples of a sleep log come day after day, minute after
// minute, and the midnight that ends one steady day starts the next. On a day
// whose offset changes the zone is asked for every value.
class LocalInstants {
public:
    qint64 msecs(const CivilDateTime& value) {
        if (!value.sameDay(cachedDay)) {
            enterDay(value);
        }
        return cachedSteady ? cachedMidnight + qint64(value.secondOfDay) * 1000 : value.toLocal().toMSecsSinceEpoch();
    }

private:
    void enterDay(const CivilDateTime& value);

    CivilDateTime cachedDay{0, 0, 0, 0};
    qint64 cachedMidnight = 0;
    bool cachedSteady = false;
};

}  // namespace nocturna
