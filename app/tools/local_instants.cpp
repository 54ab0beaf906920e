#include "tools/local_instants.h"

#include <QDateTime>
#include <QTime>

namespace nocturna {

qint64 LocalInstants::msecs(const CivilDateTime& value) {
    if (!value.sameDay(cachedDay)) {
        const QDate date = value.date();
        const QDateTime midnight(date, QTime(0, 0));
        const QDateTime nextMidnight(date.addDays(1), QTime(0, 0));
        cachedDay = value;
        cachedMidnight = midnight.toMSecsSinceEpoch();
        cachedSteady = midnight.time() == QTime(0, 0) && nextMidnight.time() == QTime(0, 0) &&
                       nextMidnight.toMSecsSinceEpoch() - cachedMidnight == qint64(86'400'000);
    }
    if (!cachedSteady) {
        return value.toLocal().toMSecsSinceEpoch();
    }
    return cachedMidnight + qint64(value.secondOfDay) * 1000;
}

}  // namespace nocturna
