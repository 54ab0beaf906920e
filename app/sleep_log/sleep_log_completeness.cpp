/*
 * Tells whether a log still lacks the end of the period it announces. The period's end comes from
 * the first field of the log, and the time of the last row is compared with it once the per-minute
 * header has been found. The answer is a text saying what is missing, or nothing, also when no
 * period end can be read and there is nothing to measure against.
 */
#include "app/sleep_log/sleep_log_completeness.h"

#include "app/sleep_log/sleep_log_rules.h"
#include "app/text/date_pattern.h"

namespace nocturna {
namespace {

// Minutes on one scale for both kinds of date-time text; no time zone is
// needed to compare two local readings of the same file.
qint64 minuteOf(const CivilDateTime& value) { return value.date().toJulianDay() * 24 * 60 + value.secondOfDay / 60; }

bool isPerMinuteHeaderRow(const SleepLogRow& row) {
    // `has(3)` goes first because `field` throws for a field the row lacks; further columns are
    // allowed.
    return row.has(3) && row.field(1).textEquals(u"日時") && row.field(2).textEquals(u"状態") &&
           row.field(3).textEquals(u"活動量[count/分]");
}

std::optional<qsizetype> perMinuteHeaderIndex(const SleepLog& log) {
    for (qsizetype index = 0; index < log.rowCount(); ++index) {
        if (isPerMinuteHeaderRow(log.row(index))) {
            return index;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> missingPartOf(const SleepLog& log) {
    // An empty log has no row 0 to take a field from.
    if (log.rowCount() == 0) {
        return std::nullopt;
    }
    const SleepLogField periodField = log.row(0).first();
    const std::optional<QStringList> parts =
        periodField.isNumber() ? std::nullopt : periodParts(periodField.characters());
    static const DatePattern periodPattern(u"yyyy/MM/dd H:mm");
    const std::optional<CivilDateTime> periodEnd = parts ? periodPattern.readCivil(parts->at(1)) : std::nullopt;
    if (!periodEnd) {
        return std::nullopt;
    }
    const std::optional<qsizetype> header = perMinuteHeaderIndex(log);
    if (!header) {
        return QStringLiteral("it has no per-minute rows yet; its period ends %1").arg(parts->at(1));
    }
    const qsizetype last = log.rowCount() - 1;
    if (last == *header) {
        return QStringLiteral("its per-minute rows have not begun; its period ends %1").arg(parts->at(1));
    }
    static const DatePattern samplePattern(u"yyyy/M/d H:mm");
    const SleepLogField lastSample = log.row(last).first();
    const std::optional<CivilDateTime> lastMinute = samplePattern.readCivil(lastSample.bytes());
    // Each row stands for the minute that begins at its time.
    if (!lastMinute || minuteOf(*lastMinute) + 1 < minuteOf(*periodEnd)) {
        // With a period end of 07:00, a last row of 06:58 covers the time up to 06:59 and is
        // reported here, while 06:59 reaches the end. A last row whose time cannot be read counts
        // as unfinished too.
        return QStringLiteral("its per-minute rows end at \"%1\"; its period ends %2")
            .arg(lastSample.text(), parts->at(1));
    }
    return std::nullopt;
}

}  // namespace nocturna
