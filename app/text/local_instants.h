#pragma once

#include "app/text/date_pattern.h"

namespace nocturna {

// Turns civil date-times into instants (milliseconds since the epoch) in the
// local time zone. Asking Qt is slow, so the midnight of the last day seen is
// kept: samples of a sleep log come day after day, minute after minute, and
// the midnight that ends one steady day starts the next. A day's midnight
// comes from the C library's zone when the offset is the same a day before and
// after it; on a day whose offset changes Qt is asked for every value. Safe to
// use on any thread, one object per thread.
class LocalInstants {
public:
    // Reloads the C library's zone, which otherwise is the one loaded last,
    // whenever that was: the environment or the zone file may have changed
    // since.
    LocalInstants();

    qint64 msecs(const CivilDateTime& value) { return msecs(value, value.secondOfDay); }
    // The same for `secondOfDay` on the date of `day`, whose own time is ignored.
    qint64 msecs(const CivilDateTime& day, int secondOfDay) {
        if (!day.sameDay(cachedDay)) {
            enterDay(day);
        }
        return cachedSteady ? cachedMidnight + qint64(secondOfDay) * 1000
                            : CivilDateTime{day.year, day.month, day.day, secondOfDay}.toLocal().toMSecsSinceEpoch();
    }

private:
    void enterDay(const CivilDateTime& day);

    CivilDateTime cachedDay{0, 0, 0, 0};
    qint64 cachedMidnight = 0;
    bool cachedSteady = false;
};

}  // namespace nocturna
