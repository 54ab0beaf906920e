#pragma once

// Sample input folders for the agent: what the bed-sensor system writes on an office PC,
// plus the parameters the stand-in cloud hands out. Everything follows from the seed.

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "sim/sample_data/alarm_document.h"
#include "sim/sample_data/params_document.h"
#include "sim/sample_data/sensor_roster.h"
#include "sim/sample_data/sleep_log.h"
#include "sim/sample_data/state_document.h"

namespace nocturna::sim {

struct SampleDataOptions {
    QString outputDir;
    int sensors = 3;
    int days = 7;  // length of one sleep-log period
    std::uint64_t seed = 1;
    int filesPerSensor = 1;     // consecutive periods per sensor
    std::optional<int> alarms;  // all sensors together; kDefaultAlarmsPerSensor each if unset
    QDate firstDay = QDate(2024, 4, 1);
};

inline constexpr int kDefaultAlarmsPerSensor = 5;

// What writeSampleTree wrote.
struct SampleTree {
    QString stateFile;
    QString alarmFile;
    QString paramsFile;
    QString logFolder;
    QStringList logFiles;  // sensor by sensor, periods in order
    QStringList serials;
    int alarmCount = 0;
};

// Writes under options.outputDir:
//   state/NemuriScanStateInfo.xml, alarm/NemuriScanAlarmInfo.xml,
//   logs/<serial>_NemuriScan/<serial>_<yyyyMMdd>.csv, params.json.
// Existing files of the same names are replaced; nothing else is touched. Throws
// std::invalid_argument for options out of range and std::runtime_error when a folder or
// file cannot be written.
SampleTree writeSampleTree(const SampleDataOptions& options);

}  // namespace nocturna::sim
