#pragma once

#include "app/payloads/night_analysis.h"
#include "app/payloads/sensor_parameters.h"
#include "app/sleep_log/sleep_log_error.h"
#include "app/sleep_log/sleep_log_reader.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace nocturna {

// What tells whether a file changed: its size and its time of change.
struct SleepLogFileStamp {
    qint64 size = 0;
    QDateTime modified;

    bool operator==(const SleepLogFileStamp&) const = default;

    // Nothing when the file cannot be looked at.
    static std::optional<SleepLogFileStamp> of(const QString& path);
};

// When a file is ready for its analysis. A file that is not waits for a
// later pass: the record of a night is sent only once, so it must be made
// from the whole night with the sensor's own parameters.
struct SleepLogReadiness {
    // A file last changed at or after this may still be being written.
    QDateTime settledBefore;
    // A file dated after this is ahead of the clock: written while the
    // clock ran ahead, or on a file server whose clock does. Its time tells
    // nothing of when it was last written, so it counts as settled only when
    // it looks as it did at the previous pass. Unset, no file counts as ahead.
    QDateTime aheadAfter;
    // How the file looked at the previous pass, when it was dated ahead of
    // the clock then; nothing when it was not seen so.
    std::optional<SleepLogFileStamp> lookAtPreviousPass;
    // A file unchanged since before this is analysed as it stands even when
    // it lacks part of its period: its sensor has stopped, and nothing must
    // wait for ever.
    QDateTime staleBefore;
    // The parameters are those of an earlier pass, as this pass could not
    // fetch them: a file of a sensor they do not hold waits for them instead
    // of getting the analysis of a sensor without parameters.
    bool parametersMayLackSensors = false;
};

// The analysis kind for which these parameters make no record ("00", or a kind
// other than "01" and "02" with the times it would need); nothing when they
// make one. A file of such a sensor gives no record for as long as it and
// this answer stay the same.
std::optional<QString> kindWithoutRecord(const SensorParameters& parameters);

// The sensor of a file that gave no record, and the kind that made none.
struct SensorWithoutRecord {
    QString sensor;
    QString kind;
};

// What the analysis of one sleep-log file gave: the record or nothing, or the
// failure, or why the file waits; and in each case the console lines written
// on the way, in the order they were written (those before a failure
// included).
struct SleepLogAnalysis {
    std::optional<NightAnalysis> record;
    std::optional<SleepLogError> error;
    std::optional<QString> waitReason;
    // Why a file read without error gives no record: its sensor's analysis
    // kind makes none.
    std::optional<QString> noRecordReason;
    std::optional<SensorWithoutRecord> withoutRecord;
    // The file as it was read, when it was read with a readiness.
    std::optional<SleepLogFileStamp> stamp;
    // The file was dated ahead of the clock: its stamp is the look the next
    // pass compares with.
    bool aheadOfClock = false;
    QStringList consoleLines;
};

// Reads one sleep-log file, finds its sensor's serial number and analysis
// parameters in `parameterModels` (sensor id to parameters), and makes that
// sensor's daily analysis: the standard one without (complete) parameters or
// for kind "01", the extended one for kind "02", none for "00" or any other
// kind. `toSleepThreshold` is the configuration's value, `now` the clock read
// for the analysis date, `decodeShiftJis` the conversion of a file that is not
// UTF-8. With `readiness`, a file that is not ready is not analysed and the
// result says why; without it, every file is analysed as it stands.
// Everything it needs comes in by value and it touches no state of the
// process, so that each call can run on any thread. Never throws: a failure
// is a SleepLogError naming the file, the row and field where that applies,
// and the reason.
SleepLogAnalysis analyseSleepLogFile(QString path, QHash<QString, SensorParameters> parameterModels,
                                     std::optional<qint64> toSleepThreshold, QDateTime now,
                                     ShiftJisDecoder decodeShiftJis,
                                     std::optional<SleepLogReadiness> readiness = std::nullopt);

}  // namespace nocturna
