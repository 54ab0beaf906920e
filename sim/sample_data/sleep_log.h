#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "sim/sample_data/daily_summary.h"
#include "sim/sample_data/day_pattern.h"

namespace nocturna::sim {

// One sleep-log export: `days` noon-to-noon days from 12:00 on `firstDay`.
struct SleepLog {
    QString serial;
    QDate firstDay;
    int days = 0;
    std::vector<DailySummary> summaries;  // one per day, in order
    std::vector<MinuteSample> minutes;    // one per minute of the period, in order
};

// Generates one sensor's log. Each day comes from its own seed (sensor seed and date), so
// overlapping periods of the same sensor show the same nights.
SleepLog generateSleepLog(const QString& serial, QDate firstDay, int days, std::uint64_t sensorSeed);

// The file's text: period row, serial row, daily summary, per-minute rows, each row ended
// by "\r\n".
QString sleepLogText(const SleepLog& log);

// The file's bytes as the sensor system writes them: the text in Shift_JIS.
QByteArray sleepLogBytes(const SleepLog& log);

// "<serial>_<yyyyMMdd>.csv", dated by the first day of the period.
QString sleepLogFileName(const SleepLog& log);

}  // namespace nocturna::sim
