#pragma once

#include <QDate>
#include <QTime>
#include <span>

#include "sim/sample_data/day_pattern.h"

namespace nocturna::sim {

// One row of the sensor system's daily summary. The night runs from its first sleep minute
// after 18:00 to its last sleep minute before the next noon; minutes inside it that are not
// asleep are mid-sleep awake time, and each run of out-of-bed minutes inside it is one
// out-of-bed episode. Naps of the afternoon are not part of it.
struct DailySummary {
    QDate date;             // the day on whose noon the summarised day starts
    int sleepMinutes = 0;   // asleep minutes of the night
    int inBedMinutes = 0;   // minutes in bed from going to bed to getting up
    QTime sleepTime;        // first minute asleep
    QTime wakeTime;         // the minute after the last one asleep
    int efficiency = 0;     // asleep minutes per minute in bed, in percent
    int latency = 0;        // minutes from going to bed to falling asleep
    int awakeMinutes = 0;   // mid-sleep awake minutes
    int outOfBedCount = 0;  // out-of-bed episodes during the night
};

// Summarises one noon-to-noon day of samples. Throws std::invalid_argument when the day does
// not hold kMinutesPerDay samples or has no night's sleep.
DailySummary summarizeDay(QDate date, std::span<const MinuteSample> day);

}  // namespace nocturna::sim
