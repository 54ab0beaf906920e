/*
 * Reduces one day of minute samples to a DailySummary. It first fixes the borders of the night:
 * the first and last sleep minutes, then bedtime and rise, found by walking outwards from them
 * while the samples stay in bed. The totals are counted between those borders, so the scans have
 * to come first.
 */
#include "sim/sample_data/daily_summary.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace nocturna::sim {

namespace {

// QTime wraps at midnight, so minute 1080 gives 06:00.
QTime clockTime(int minutesSinceNoon) { return QTime(12, 0).addSecs(minutesSinceNoon * 60); }

}  // namespace

DailySummary summarizeDay(QDate date, std::span<const MinuteSample> day) {
    if (day.size() != kMinutesPerDay) {
        throw std::invalid_argument("cannot summarise a day of " + std::to_string(day.size()) + " minutes");
    }
    const auto asleep = [&](int minute) { return day[static_cast<std::size_t>(minute)].state == BedState::Asleep; };
    const auto inBed = [&](int minute) { return day[static_cast<std::size_t>(minute)].state != BedState::OutOfBed; };
    int onset = kEveningStart;
    while (onset < kMinutesPerDay && !asleep(onset)) {
        ++onset;
    }
    if (onset == kMinutesPerDay) {
        throw std::invalid_argument("cannot summarise the day of " + date.toString(Qt::ISODate).toStdString() +
                                    ": it has no night's sleep");
    }
    int lastAsleep = kMinutesPerDay - 1;
    // Needs no lower bound: onset is known to be asleep and stops the scan at the latest.
    while (!asleep(lastAsleep)) {
        --lastAsleep;
    }
    int bedtime = onset;
    while (bedtime > 0 && inBed(bedtime - 1)) {
        --bedtime;
    }
    int rise = lastAsleep + 1;
    while (rise < kMinutesPerDay && inBed(rise)) {
        ++rise;
    }

    DailySummary summary;
    summary.date = date;
    summary.sleepTime = clockTime(onset);
    summary.wakeTime = clockTime(lastAsleep + 1);
    summary.latency = onset - bedtime;
    bool wasOutOfBed = false;
    for (int minute = onset; minute <= lastAsleep; ++minute) {
        const bool outOfBed = !inBed(minute);
        summary.sleepMinutes += asleep(minute) ? 1 : 0;
        // Only the first minute of an absence counts, so a trip lasting ten minutes adds one.
        summary.outOfBedCount += outOfBed && !wasOutOfBed ? 1 : 0;
        wasOutOfBed = outOfBed;
    }
    summary.awakeMinutes = lastAsleep - onset + 1 - summary.sleepMinutes;
    for (int minute = bedtime; minute < rise; ++minute) {
        summary.inBedMinutes += inBed(minute) ? 1 : 0;
    }
    // The divisor is at least 1 because onset itself is in bed. 420 minutes asleep out of 480 give
    // 87.5, rounded to 88.
    summary.efficiency = static_cast<int>(std::lround(100.0 * summary.sleepMinutes / summary.inBedMinutes));
    return summary;
}

}  // namespace nocturna::sim
