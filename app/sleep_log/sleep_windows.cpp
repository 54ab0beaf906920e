/*
 * Derives a night and the day time before it from the sensor's clock settings and the log's period
 * row. The settings give the length of the night and the clock time of its end, and the period
 * gives the date of that end. The other bounds are counted back from there in milliseconds, and
 * their QDateTime values are made from the same numbers. The row is checked before the settings,
 * so bad settings raise an error only for a log with a period row.
 */
#include "app/sleep_log/sleep_windows.h"

#include "app/sleep_log/sleep_log_error.h"
#include "app/sleep_log/sleep_log_rules.h"
#include "app/text/date_pattern.h"
#include "app/text/local_instants.h"

#include <cstdlib>

namespace nocturna {
namespace {

constexpr qint64 minute = 60;
constexpr qint64 hour = 3600;

// Takes the first four characters as hours and minutes: "2030" on 1999-01-01 is read as
// "1999-01-01 20:30:00". Characters after the fourth are ignored, and an absent value counts as
// empty text, which is too short.
CivilDateTime clockOn(const QString& path, const char* key, const std::optional<QString>& value, const QString& day) {
    const QString text = value.value_or(QString());
    if (text.size() < 4) {
        throw SleepLogError(
            path,
            QStringLiteral("the parameter %1 \"%2\" is shorter than four characters").arg(QLatin1String(key), text));
    }
    static const DatePattern pattern(u"yyyy-MM-dd HH:mm:ss");
    const QString clock = text.left(2) + u':' + text.mid(2, 2);
    const std::optional<CivilDateTime> civil = pattern.readCivil(day + u' ' + clock + QStringLiteral(":00"));
    if (!civil) {
        throw SleepLogError(
            path, QStringLiteral("the parameter %1 \"%2\" is not a clock time \"HHmm\"").arg(QLatin1String(key), text));
    }
    return *civil;
}

QString consoleForm(const QDateTime& value) { return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

}  // namespace

std::optional<SleepWindows> sleepWindows(const QString& path, const SleepLogRow& periodRow,
                                         const StaticsParam& statics) {
    const SleepLogField first = periodRow.first();
    if (first.isNumber()) {
        return std::nullopt;
    }
    const std::optional<QStringList> parts = periodParts(first.characters());
    if (!parts) {
        return std::nullopt;
    }
    // The fixed dates only place the end on the day after the start, so that the span crosses
    // midnight; they do not reach the windows.
    const CivilDateTime start = clockOn(path, "start_time", statics.startTime, QStringLiteral("1999-01-01"));
    const CivilDateTime end = clockOn(path, "end_time", statics.endTime, QStringLiteral("1999-01-02"));
    // Whole hours of the span, truncated toward zero: 2030 to 0600 is 9 hours.
    LocalInstants instants;
    // The start is the earlier one, so the quotient is negative and its sign is dropped.
    const qint64 hours = std::llabs((instants.msecs(start) - instants.msecs(end)) / (hour * 1000));

    static const DatePattern periodPattern(u"yyyy/MM/dd H:mm");
    const std::optional<CivilDateTime> periodEnd = periodPattern.readCivil(parts->at(1));
    if (!periodEnd) {
        throw SleepLogError(
            path, periodRow.number(), 1,
            QStringLiteral("the period end \"%1\" is not a date-time \"yyyy/MM/dd H:mm\"").arg(parts->at(1)));
    }

    // Elapsed-time arithmetic: across a change of the clocks the bounds keep
    // their distance in time, not on the clock.
    SleepWindows windows;
    // The date is that of the period's end, but the clock time is that of the end setting.
    windows.endHour =
        CivilDateTime{periodEnd->year, periodEnd->month, periodEnd->day, end.secondOfDay / 60 * 60}.toLocal();
    windows.endMsecs = windows.endHour.toMSecsSinceEpoch();
    // The extra minute makes up for the exclusive bound: with an end at 06:00 and 9 hours the
    // bound is 20:59, so 21:00 is the first minute inside the night.
    windows.startMsecs = windows.endMsecs - (hours * hour + minute) * 1000;
    windows.dayTimeStartMsecs = windows.endMsecs - (24 * hour + minute) * 1000;
    // One minute after the night's lower bound, 21:00 in that example, so 20:59 still belongs to
    // the day time and no minute falls into both windows.
    windows.dayTimeEndMsecs = windows.startMsecs + minute * 1000;
    windows.startHour = QDateTime::fromMSecsSinceEpoch(windows.startMsecs);
    windows.dayTimeStartHour = QDateTime::fromMSecsSinceEpoch(windows.dayTimeStartMsecs);
    windows.dayTimeEndHour = QDateTime::fromMSecsSinceEpoch(windows.dayTimeEndMsecs);
    return windows;
}

QString windowsConsoleLine(const SleepWindows& windows) {
    return QStringLiteral("\n_startHour -> ") + consoleForm(windows.startHour) + QStringLiteral("\n_endHour -> ") +
           consoleForm(windows.endHour) + QStringLiteral("\n_dayTimeStartHour -> ") +
           consoleForm(windows.dayTimeStartHour) + QStringLiteral("\n_dayTimeEndHour-> ") +
           consoleForm(windows.dayTimeEndHour);
}

}  // namespace nocturna
