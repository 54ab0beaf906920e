/*
 * Generates a sensor's sleep log and renders it as CSV. generateSleepLog fills a SleepLog day by
 * day, with each summary computed from the same minute samples that the log keeps, so both parts
 * of the export agree. sleepLogText then lays the log out in a fixed order, and sleepLogBytes
 * encodes that text. Days run from noon to noon, so each day's block of minute rows spans two
 * calendar dates.
 */
#include "sim/sample_data/sleep_log.h"

#include <QStringList>
#include <array>
#include <span>
#include <stdexcept>
#include <string>

#include "sim/sample_data/shift_jis.h"

namespace nocturna::sim {

namespace {

// The order must match the fields in appendSummaryRow, which are joined by position.
const QStringList kSummaryHeader = {
    QStringLiteral("日時"),         QStringLiteral("睡眠時間[分]"),     QStringLiteral("在床時間[分]"),
    QStringLiteral("入眠時刻"),     QStringLiteral("起床時刻"),         QStringLiteral("睡眠効率[%]"),
    QStringLiteral("入眠潜時[分]"), QStringLiteral("中途覚醒時間[分]"), QStringLiteral("離床回数[回]")};
const QStringList kMinuteHeader = {QStringLiteral("日時"), QStringLiteral("状態"), QStringLiteral("活動量[count/分]")};
constexpr QLatin1String kRowEnd("\r\n");
// A per-minute row is short: "yyyy/M/d H:mm,S,CCC" and its line end.
constexpr qsizetype kMinuteRowLength = 24;

QString periodText(QDate day) { return day.toString(u"yyyy/MM/dd") + QStringLiteral(" 12:00"); }

QString clockText(QTime time) { return time.toString(u"H:mm"); }

void appendSummaryRow(QString& text, const DailySummary& day) {
    const QStringList fields = {
        day.date.toString(u"yyyy/M/d"), QString::number(day.sleepMinutes), QString::number(day.inBedMinutes),
        clockText(day.sleepTime),       clockText(day.wakeTime),           QString::number(day.efficiency),
        QString::number(day.latency),   QString::number(day.awakeMinutes), QString::number(day.outOfBedCount)};
    text += fields.join(u',') + kRowEnd;
}

// The clock part of every minute of a day, "H:mm" from 12:00 round to 11:59.
const std::array<QString, kMinutesPerDay>& minuteClocks() {
    // Built once on first use and shared by all later days, since the clock texts are the same for
    // each day.
    static const std::array<QString, kMinutesPerDay> clocks = [] {
        std::array<QString, kMinutesPerDay> all;
        for (int minute = 0; minute < kMinutesPerDay; ++minute) {
            // addSecs wraps at midnight: minute 720 becomes 0:00 and minute 1439 becomes 11:59.
            all[static_cast<std::size_t>(minute)] = clockText(QTime(12, 0).addSecs(minute * 60));
        }
        return all;
    }();
    return clocks;
}

void appendMinuteRows(QString& text, QDate day, std::span<const MinuteSample> samples) {
    const auto& clocks = minuteClocks();
    const QString afternoon = day.toString(u"yyyy/M/d") + u' ';
    const QString morning = day.addDays(1).toString(u"yyyy/M/d") + u' ';
    for (int minute = 0; minute < kMinutesPerDay; ++minute) {
        const MinuteSample& sample = samples[static_cast<std::size_t>(minute)];
        // Rows from midnight on carry the next date: the day of April 1 goes from 2024/4/1 23:59
        // to 2024/4/2 0:00.
        text += minute < minutesAfterNoon(0, 0) ? afternoon : morning;
        text += clocks[static_cast<std::size_t>(minute)];
        text += u',';
        // Gives a single character, which is a digit only for state values 0 to 9.
        text += QChar(u'0' + static_cast<char16_t>(sample.state));
        text += u',';
        text += QString::number(sample.count);
        text += kRowEnd;
    }
}

}  // namespace

SleepLog generateSleepLog(const QString& serial, QDate firstDay, int days, std::uint64_t sensorSeed) {
    if (days < 1 || !firstDay.isValid()) {
        throw std::invalid_argument("cannot generate a sleep log of " + std::to_string(days) +
                                    " days from an invalid or missing first day");
    }
    SleepLog log{serial, firstDay, days, {}, {}};
    log.summaries.reserve(static_cast<std::size_t>(days));
    log.minutes.reserve(static_cast<std::size_t>(days) * kMinutesPerDay);
    for (int index = 0; index < days; ++index) {
        const QDate day = firstDay.addDays(index);
        // A fresh source per day: how many numbers one day draws cannot shift the next.
        RandomSource random(mixSeed(sensorSeed, static_cast<std::uint64_t>(day.toJulianDay())));
        const std::vector<MinuteSample> samples = generateDay(random);
        log.summaries.push_back(summarizeDay(day, samples));
        log.minutes.insert(log.minutes.end(), samples.begin(), samples.end());
    }
    return log;
}

QString sleepLogText(const SleepLog& log) {
    QString text;
    // A full-length row takes 10 + 1 + 5 + 1 + 1 + 1 + 3 + 2 = 24 characters; the 4096 are for the
    // headers and summaries. This is only an estimate, and the text still grows if it needs more.
    text.reserve(static_cast<qsizetype>(log.minutes.size()) * kMinuteRowLength + 4096);
    text += QStringLiteral("測定期間:") + periodText(log.firstDay) + QStringLiteral(" - ") +
            periodText(log.firstDay.addDays(log.days)) + kRowEnd;
    text += QStringLiteral("SerialNumber:") + log.serial + kRowEnd;
    text += kSummaryHeader.join(u',') + kRowEnd;
    for (const DailySummary& day : log.summaries) {
        appendSummaryRow(text, day);
    }
    text += kMinuteHeader.join(u',') + kRowEnd;
    const std::span<const MinuteSample> minutes(log.minutes);
    for (int index = 0; index < log.days; ++index) {
        // Day 0 takes the first kMinutesPerDay samples, day 1 the next. subspan does no bounds
        // check, so log.minutes must hold a full day for each of log.days.
        appendMinuteRows(text, log.firstDay.addDays(index),
                         minutes.subspan(static_cast<std::size_t>(index) * kMinutesPerDay, kMinutesPerDay));
    }
    return text;
}

QByteArray sleepLogBytes(const SleepLog& log) { return toShiftJis(sleepLogText(log)); }

QString sleepLogFileName(const SleepLog& log) {
    return log.serial + u'_' + log.firstDay.toString(u"yyyyMMdd") + QStringLiteral(".csv");
}

}  // namespace nocturna::sim
