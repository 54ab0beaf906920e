#include "app/text/local_instants.h"

#include <QDateTime>
#include <QTime>

#include <ctime>
#include <optional>

namespace nocturna {

namespace {

constexpr qint64 daySeconds = 86'400;
constexpr qint64 dayMsecs = daySeconds * 1000;
// The Julian day of 1970-01-01.
constexpr qint64 epochJulianDay = 2'440'588;

// The civil date and time of an instant by the C library's zone as last
// loaded, as seconds since 1970-01-01 00:00 on that calendar. Qt reloads the
// zone before each of its own conversions, a file check each time; here it is
// reloaded once per LocalInstants, and localtime_r leaves it as it is.
std::optional<qint64> localCivilSeconds(qint64 seconds) {
    const std::time_t instant = std::time_t(seconds);
    std::tm local{};
#if defined(Q_OS_WIN)
    if (localtime_s(&local, &instant) != 0) {
        return std::nullopt;
    }
#else
    if (localtime_r(&instant, &local) == nullptr) {
        return std::nullopt;
    }
#endif
    const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return (date.toJulianDay() - epochJulianDay) * daySeconds + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

qint64 civilSeconds(QDate date) { return (date.toJulianDay() - epochJulianDay) * daySeconds; }

// The instant of the date's midnight when the zone keeps one offset from a
// day before it to a day after it, so that the midnight happens exactly once.
// None otherwise, for the caller to ask Qt.
std::optional<qint64> steadyMidnightMsecs(QDate date) {
    const qint64 midnight = civilSeconds(date);
    const std::optional<qint64> guess = localCivilSeconds(midnight);
    if (!guess) {
        return std::nullopt;
    }
    const qint64 offset = *guess - midnight;
    const qint64 instant = midnight - offset;
    for (const qint64 at : {instant - daySeconds, instant, instant + daySeconds}) {
        const std::optional<qint64> civil = localCivilSeconds(at);
        if (!civil || *civil - at != offset) {
            return std::nullopt;
        }
    }
    return instant * 1000;
}

// Whether the instant falls on `date` at midnight.
bool isLocalMidnightOf(qint64 msecs, QDate date) {
    const std::optional<qint64> civil = localCivilSeconds(msecs / 1000);
    return msecs % 1000 == 0 && civil == civilSeconds(date);
}

}  // namespace

LocalInstants::LocalInstants() {
#if defined(Q_OS_WIN)
    _tzset();
#else
    tzset();
#endif
}

void LocalInstants::enterDay(const CivilDateTime& day) {
    const QDate date = day.date();
    // A steady day ends exactly one day of time after its midnight, at the
    // next midnight: that is where the next day starts.
    const bool followsSteadyDay = cachedSteady && cachedDay.date().addDays(1) == date;
    cachedDay = day;
    if (const std::optional<qint64> steadyMidnight = followsSteadyDay ? std::nullopt : steadyMidnightMsecs(date)) {
        // The same offset a day after the midnight makes the day steady.
        cachedMidnight = *steadyMidnight;
        cachedSteady = true;
        return;
    }
    bool midnightExact = true;
    if (followsSteadyDay) {
        cachedMidnight += dayMsecs;
    } else {
        const QDateTime midnight(date, QTime(0, 0));
        midnightExact = midnight.time() == QTime(0, 0);
        cachedMidnight = midnight.toMSecsSinceEpoch();
    }
    cachedSteady = midnightExact && isLocalMidnightOf(cachedMidnight + dayMsecs, date.addDays(1));
}

}  // namespace nocturna
