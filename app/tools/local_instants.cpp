#include "tools/local_instants.h"

#include <QDateTime>
#include <QTime>

#include <ctime>

namespace nocturna {

namespace {

constexpr qint64 dayMsecs = 86'400'000;

// Whether the instant falls on `date` at midnight by the C library's zone as
// last loaded. Qt reloads the zone before each of its own conversions, a file
// check each time; the midnight that starts a run of days is asked of Qt, so
// the days after it see the zone of that moment.
bool isLocalMidnightOf(qint64 msecs, QDate date) {
    const std::time_t seconds = std::time_t(msecs / 1000);
    std::tm local{};
#if defined(Q_OS_WIN)
    if (localtime_s(&local, &seconds) != 0) {
        return false;
    }
#else
    if (localtime_r(&seconds, &local) == nullptr) {
        return false;
    }
#endif
    return msecs % 1000 == 0 && local.tm_year + 1900 == date.year() && local.tm_mon + 1 == date.month() &&
           local.tm_mday == date.day() && local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
}

}  // namespace

void LocalInstants::enterDay(const CivilDateTime& day) {
    const QDate date = day.date();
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
    cachedDay = day;
    cachedSteady = midnightExact && isLocalMidnightOf(cachedMidnight + dayMsecs, date.addDays(1));
}

}  // namespace nocturna
