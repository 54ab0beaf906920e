/*
 * Builds one sample folder tree from a set of options. The counts are checked before anything is
 * written, then one roster of sensors feeds the state file, the parameters, the alarms and the
 * sleep logs, so their serials agree. Alarms are collected for all sensors and sorted before they
 * are written; logs are generated and written one period at a time. A failure throws and leaves
 * the files written so far in place.
 */
#include "sim/sample_data/sample_data.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "sim/sample_data/random_source.h"

namespace nocturna::sim {

namespace {

void requireAtLeast(int value, int least, const char* what) {
    if (value < least) {
        throw std::invalid_argument(std::string("cannot write sample data: ") + what + " must be at least " +
                                    std::to_string(least) + ", not " + std::to_string(value));
    }
}

QString makeFolder(const QString& parent, const QString& name) {
    const QString path = QDir(parent).filePath(name);
    // mkpath also creates missing parents and succeeds for an existing folder, so writing into an
    // earlier tree works.
    if (!QDir().mkpath(path)) {
        throw std::runtime_error("cannot create the folder " + path.toStdString());
    }
    return path;
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    return path;
}

// The sensor system finishes a sleep log when its period ends and leaves it
// alone from then on; a period that has not ended yet is still being written.
void finishedAtPeriodEnd(const QString& path, const SleepLog& log) {
    // Noon after the last day: a log of 7 days from April 1 ends on April 8 at 12:00.
    const QDateTime periodEnd(log.firstDay.addDays(log.days), QTime(12, 0));
    if (periodEnd >= QDateTime::currentDateTime()) {
        return;
    }
    QFile file(path);
    // ReadWrite keeps the contents, where WriteOnly alone would truncate the log just written.
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(periodEnd, QFileDevice::FileModificationTime)) {
        throw std::runtime_error("cannot date " + path.toStdString() + ": " + file.errorString().toStdString());
    }
}

// The first total % sensors sensors get one extra: 7 alarms for 3 sensors become 3, 2 and 2.
int alarmsOfSensor(int total, int sensors, int index) { return total / sensors + (index < total % sensors ? 1 : 0); }

}  // namespace

SampleTree writeSampleTree(const SampleDataOptions& options) {
    if (options.outputDir.isEmpty()) {
        throw std::invalid_argument("cannot write sample data: no output folder given");
    }
    requireAtLeast(options.sensors, 1, "the number of sensors");
    requireAtLeast(options.days, 1, "the number of days");
    requireAtLeast(options.filesPerSensor, 1, "the number of files per sensor");
    // An explicit 0 stays 0; only an unset value falls back to the default, which is 15 for 3
    // sensors.
    const int alarmTotal = options.alarms.value_or(options.sensors * kDefaultAlarmsPerSensor);
    requireAtLeast(alarmTotal, 0, "the number of alarms");

    const std::vector<SensorInfo> sensors = makeSensors(options.sensors, options.seed);
    const int periodDays = options.days * options.filesPerSensor;
    SampleTree tree;
    std::vector<Alarm> alarms;
    for (std::size_t index = 0; index < sensors.size(); ++index) {
        const SensorInfo& sensor = sensors[index];
        tree.serials.append(sensor.serial);
        const std::vector<Alarm> own = makeAlarms(sensor.serial, options.firstDay, periodDays,
                                                  alarmsOfSensor(alarmTotal, options.sensors, static_cast<int>(index)),
                                                  mixSeed(options.seed, 3, index));
        alarms.insert(alarms.end(), own.begin(), own.end());
    }
    // The sensor system appends alarms as they happen, so the file is in time order.
    std::stable_sort(alarms.begin(), alarms.end(), [](const Alarm& a, const Alarm& b) { return a.when < b.when; });

    const QString& root = options.outputDir;
    tree.stateFile = writeFile(makeFolder(root, QStringLiteral("state")), QStringLiteral("NemuriScanStateInfo.xml"),
                               stateDocument(sensors));
    tree.alarmFile = writeFile(makeFolder(root, QStringLiteral("alarm")), QStringLiteral("NemuriScanAlarmInfo.xml"),
                               alarmDocument(alarms));
    tree.alarmCount = static_cast<int>(alarms.size());
    // Needs root to exist, which the makeFolder calls above have seen to.
    tree.paramsFile = writeFile(root, QStringLiteral("params.json"), paramsDocument(sensors));
    tree.logFolder = makeFolder(root, QStringLiteral("logs"));
    for (std::size_t index = 0; index < sensors.size(); ++index) {
        const QString& serial = sensors[index].serial;
        const QString folder = makeFolder(tree.logFolder, serial + QStringLiteral("_NemuriScan"));
        for (int file = 0; file < options.filesPerSensor; ++file) {
            // Periods follow each other without a gap: with 7 days, file 1 starts 7 days after
            // firstDay, where file 0 ended. The seed names only the sensor, since generateSleepLog
            // mixes in each date.
            const SleepLog log = generateSleepLog(serial, options.firstDay.addDays(file * options.days), options.days,
                                                  mixSeed(options.seed, 2, index));
            tree.logFiles.append(writeFile(folder, sleepLogFileName(log), sleepLogBytes(log)));
            finishedAtPeriodEnd(tree.logFiles.last(), log);
        }
    }
    return tree;
}

}  // namespace nocturna::sim
