#include "tools/local_instants.h"

#include <QDateTime>
#include <QTime>

namespace nocturna {

namespace {
constexpr qint64 dayMsecs = 86'400'000;
}  // namespace

void LocalInstants::enterDay(const CivilDateTime& value) {
    const QDate date = value.date();
    // A steady day ends exactly one day of time after its midnight, at the
    // next midnight: that is where the next day starts.
    const bool followsSteadyDay = cachedSteady && cachedDay.date().addDays(1) == date;
    bool midnightExact = true;
    if (followsSteadyDay) {
        cachedMidnight += dayMsecs;
    } else {
        const QDateTime midnight(date, QTime(0, 0));
        midnightExact = midnight.time() == QTime(0, 0);
        cachedMidnight = midnight.toMSecsSinceEpoch();
    }
    cachedDay = value;
    const QDateTime dayLater = QDateTime::fromMSecsSinceEpoch(cachedMidnight + dayMsecs);
    cachedSteady = midnightExact && dayLater.date() == date.addDays(1) && dayLater.time() == QTime(0, 0);
}

}  // namespace nocturna
