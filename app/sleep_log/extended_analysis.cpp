#include "app/sleep_log/extended_analysis.h"

#include "app/sleep_log/daily_log_model.h"
#include "app/sleep_log/night_evaluation.h"
#include "app/sleep_log/sleep_log_error.h"
#include "app/sleep_log/sleep_log_rules.h"
#include "app/sleep_log/sleep_windows.h"
#include "app/text/date_pattern.h"
#include "app/text/local_instants.h"

#include <vector>

namespace nocturna {
namespace {

// The samples of one analysis are views into its log, which outlives them:
// a copy of each would cost more than the rest of the sorting.
struct Samples {
    std::vector<DailyLogView> night;
    std::vector<DailyLogView> dayTime;
};

// What reading the per-minute rows of one log keeps from row to row.
struct SampleReading {
    const DatePattern sampleTime{u"yyyy/M/d H:mm"};
    DatePattern::DayMemo day;
    LocalInstants instants;
};

// The state code of a state field: its text form when that is one
// character. A single digit, as the sensor writes a state, is its own text
// form whether quoted or not; a single character that is no ASCII digit is
// never a state the analysis counts, so it needs no decoding.
char16_t stateCode(const SleepLogField& field) {
    const QByteArrayView bytes = field.bytes();
    if (bytes.size() == 1 && bytes.front() >= '0' && bytes.front() <= '9') {
        return char16_t(bytes.front());
    }
    return DailyLogView::stateCodeOf(field.text());
}

// A window holds about one sample per minute; a day window that ends before
// it starts (after a night of more than 23 hours) holds none.
std::size_t minutesBetween(qint64 startMsecs, qint64 endMsecs) {
    return endMsecs > startMsecs ? std::size_t((endMsecs - startMsecs) / 60'000) : 0;
}

// Sorts one per-minute row into the windows. False when there are no windows
// to sort it into: the log had no period row of its own.
bool classify(const QString& path, const SleepLogRow& row, const std::optional<SleepWindows>& windows,
              SampleReading& reading, Samples& samples) {
    const DatePattern& sampleTime = reading.sampleTime;
    const SleepLogField first = row.first();
    const std::optional<int> secondOfDay = sampleTime.readTimeOnMemoDay(first.bytes(), reading.day);
    std::optional<CivilDateTime> civil;
    if (!secondOfDay) {
        // A text that reads as "yyyy/M/d H:mm" holds a "/" and so is never a
        // number: the number test is needed only for the message.
        civil = sampleTime.readCivil(first.bytes(), reading.day);
        if (!civil) {
            throw SleepLogError(
                path, row.number(), 1,
                first.isNumber()
                    ? QStringLiteral("the number %1 stands where a sample time \"yyyy/M/d H:mm\" is required")
                          .arg(first.text())
                    : QStringLiteral("\"%1\" is not a sample time \"yyyy/M/d H:mm\"").arg(first.characters()));
        }
    }
    if (!windows) {
        return false;
    }
    const qint64 msecs =
        secondOfDay ? reading.instants.msecs(reading.day.day(), *secondOfDay) : reading.instants.msecs(*civil);
    const bool night = windows->inNight(msecs);
    const bool dayTime = windows->inDayTime(msecs);
    if (night || dayTime) {
        const DailyLogView sample{first.bytes(), stateCode(requireField(path, row, 2))};
        if (night) {
            samples.night.push_back(sample);
        }
        if (dayTime) {
            samples.dayTime.push_back(sample);
        }
    }
    return true;
}

}  // namespace

std::optional<NightAnalysis> csvVelmoraInfo(const QString& path, const SleepLog& log,
                                            const SensorParameters& parameters, std::optional<qint64> toSleepThreshold,
                                            const QDateTime& now, QStringList& consoleLines) {
    static const DatePattern stamp(u"yyyy/MM/dd H:mm:ss");
    const StaticsParam& statics = parameters.staticsParam;
    NightAnalysis record(QStringLiteral("02"), {.awakhalfTime = statics.awakhalfTime,
                                                .analysisTime = statics.analysisTime,
                                                .analysisOutbedtotaltime = std::nullopt,
                                                .analysisAwakhalfcnt = std::nullopt,
                                                .analysisDaylighttotaltime = std::nullopt});
    record.analysisDate = stamp.write(now);

    static const DatePattern minuteWritten(u"yyyy/MM/dd HH:mm");
    std::optional<SleepWindows> windows;
    SampleReading reading;
    Samples samples;
    bool inPerMinuteSection = false;

    for (qsizetype index = 0; index < log.rowCount(); ++index) {
        const SleepLogRow row = log.row(index);
        if (!inPerMinuteSection && isPerMinuteHeader(path, row)) {
            inPerMinuteSection = true;
            continue;
        }
        if (inPerMinuteSection) {
            if (!classify(path, row, windows, reading, samples)) {
                return std::nullopt;
            }
            continue;
        }
        if (row.number() == 1) {
            windows = sleepWindows(path, row, statics);
            if (!windows) {
                return std::nullopt;
            }
            consoleLines.append(windowsConsoleLine(*windows));
            samples.night.reserve(minutesBetween(windows->startMsecs, windows->endMsecs));
            samples.dayTime.reserve(minutesBetween(windows->dayTimeStartMsecs, windows->dayTimeEndMsecs));
            record.startTime = minuteWritten.write(QDateTime::fromMSecsSinceEpoch(windows->startMsecs + 60'000));
            record.endTime = minuteWritten.write(windows->endHour);
            continue;
        }
        if (row.number() == 2) {
            const SleepLogField first = row.first();
            if (first.isNumber()) {
                return std::nullopt;
            }
            record.sensorId = withoutSerialMarker(first.characters());
        }
    }
    if (!windows) {
        return std::nullopt;
    }

    try {
        record = sleepLogProcess(samples.night, std::move(record), parameters, toSleepThreshold);
        record = dayTimeLogProcess(samples.dayTime, std::move(record));
    } catch (const std::exception& error) {
        throw SleepLogError(path, QString::fromUtf8(error.what()));
    }
    return record;
}

}  // namespace nocturna
