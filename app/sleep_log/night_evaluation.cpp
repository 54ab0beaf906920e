/*
 * Walks a night's samples once as a small state machine and writes the totals into the record as
 * text. No total grows until the onset of sleep is confirmed; after that the walk switches between
 * asleep and awake. A switch takes a run of samples to confirm, so the minutes of that run are
 * booked to the right total afterwards. The daytime evaluation is a plain count, and the overloads
 * for owned samples convert them to views and share the same rules.
 */
#include "app/sleep_log/night_evaluation.h"

#include "app/text/date_pattern.h"

#include <optional>
#include <stdexcept>

namespace nocturna {
namespace {

// Stands for a time the night never reached (no onset, no interruption).
constexpr QByteArrayView neverText = "1999/1/1 10:00";

// A state text that is not exactly one character has code 0, which differs from the character '0',
// so it matches neither state tested here.
bool hasState(const DailyLogView& sample, char16_t code) { return sample.state == code; }

QString payloadTime(QByteArrayView sampleTime) {
    static const DatePattern reading(u"yyyy/M/d H:mm");
    static const DatePattern writing(u"yyyy/MM/dd HH:mm");
    const std::optional<QDateTime> value = reading.read(sampleTime);
    if (!value) {
        // Only a model's time comes here unread: a log's samples were read by
        // this pattern when they were sorted. A model's time is UTF-8.
        throw std::runtime_error("the sample time \"" + sampleTime.toByteArray().toStdString() +
                                 "\" is not a date-time \"yyyy/M/d H:mm\"");
    }
    return writing.write(*value);
}

// Samples that own their texts, as views: the times as UTF-8, which reads
// as their characters do.
struct ModelViews {
    // The views point into these bytes, so the two vectors have to be kept together.
    std::vector<QByteArray> dates;
    std::vector<DailyLogView> views;
};

ModelViews viewsOf(const std::vector<DailyLogModel>& samples) {
    ModelViews models;
    models.dates.reserve(samples.size());
    models.views.reserve(samples.size());
    for (const DailyLogModel& sample : samples) {
        models.dates.push_back(sample.date.toUtf8());
        models.views.push_back({models.dates.back(), DailyLogView::stateCodeOf(sample.state)});
    }
    return models;
}

qint64 requireThreshold(std::optional<qint64> toSleepThreshold) {
    if (!toSleepThreshold) {
        throw std::runtime_error("the configuration has no value for \"toSleepThreshold\"");
    }
    return *toSleepThreshold;
}

qint64 awakeLimit(const SensorParameters& parameters) {
    const std::optional<QString>& text = parameters.staticsParam.awakhalfTime;
    bool ok = false;
    // A missing parameter leaves `ok` false and throws as a malformed one does; zero and negative
    // numbers pass.
    const qint64 value = text ? text->toLongLong(&ok, 10) : 0;
    if (!ok) {
        throw std::runtime_error("the parameter awakhalf_time \"" + text.value_or(QString()).toStdString() +
                                 "\" is not a whole number of minutes");
    }
    return value;
}

}  // namespace

NightAnalysis sleepLogProcess(std::span<const DailyLogView> sleepList, NightAnalysis record,
                              const SensorParameters& parameters, std::optional<qint64> toSleepThreshold) {
    // Checked first, so a missing threshold throws even for a night without samples.
    const qint64 threshold = requireThreshold(toSleepThreshold);

    bool asleep = false;
    bool startedAsleep = false;
    std::optional<QByteArrayView> sleepOnset;
    bool sleepRunStarted = false;
    qint64 sleepRunCount = 0;
    QByteArrayView sleepRunStart;
    bool awakeRunStarted = false;
    qint64 awakeRunCount = 0;
    std::optional<QByteArrayView> wakeTime;
    qint64 sleepMinutes = 0;
    qint64 awakeMinutes = 0;
    qint64 awakenings = 0;
    qint64 outOfBedMinutes = 0;
    qint64 outOfBedCount = 0;
    bool outOfBed = false;
    qint64 awakePeriodsTotal = 0;

    for (std::size_t i = 0; i < sleepList.size(); ++i) {
        const DailyLogView& sample = sleepList[i];
        const bool sleeping = hasState(sample, u'2');
        // A night whose first sample is "2" counts as asleep at once, without waiting for the
        // threshold.
        if (i == 0) {
            asleep = sleeping;
            startedAsleep = sleeping;
        }
        // With a threshold of 3 and an awake first sample, "2" at 22:00, 22:01 and 22:02 confirms
        // sleep on the third, and the onset is set back to 22:00.
        if (!sleepOnset && sleeping) {
            ++sleepRunCount;
            if (!sleepRunStarted) {
                sleepRunStarted = true;
                sleepRunStart = sample.date;
            } else if (sleepRunCount >= threshold) {
                asleep = true;
                sleepRunCount = 0;
                sleepRunStarted = false;
            }
        }
        if (startedAsleep) {
            // In bed asleep when the night begins: the night began with it.
            if (!sleepOnset) {
                sleepOnset = sleepList.front().date;
            }
        } else if (!sleepOnset && asleep) {
            sleepOnset = sleepRunStart;
        }
        if (!sleepOnset) {
            continue;
        }

        if (asleep) {
            if (sleeping) {
                ++sleepMinutes;
                awakeRunCount = 0;
                awakeRunStarted = false;
                continue;
            }
            ++awakeRunCount;
            if (!awakeRunStarted) {
                awakeRunStarted = true;
                // Each interruption of sleep overwrites the wake-up time, even one too short to
                // end the sleep, so the last one remains.
                wakeTime = sample.date;
            } else {
                const qint64 limit = awakeLimit(parameters);
                if (awakeRunCount >= limit) {
                    // The run is booked as awake time in one go: with a limit of 3, the first two
                    // samples only raise the run count and the third adds all 3 minutes.
                    awakeMinutes += limit;
                    asleep = false;
                    awakeRunCount = 0;
                    awakeRunStarted = false;
                }
            }
            if (hasState(sample, u'0')) {
                ++outOfBedMinutes;
                if (!outOfBed) {
                    ++outOfBedCount;
                }
                outOfBed = true;
            }
            continue;
        }

        ++awakeMinutes;
        if (sleeping) {
            ++sleepRunCount;
            // Provisional: the minutes count as out of bed until sleep is confirmed, when the
            // threshold is taken off again.
            if (outOfBed) {
                ++outOfBedMinutes;
            }
            // With a threshold of 5, 7 awake minutes followed by five samples of "2" bring
            // awakeMinutes to 12; the fifth books 12 - 5 = 7 as awake and 5 as sleep.
            if (!sleepRunStarted) {
                sleepRunStarted = true;
            } else if (sleepRunCount >= threshold) {
                // Back to sleep: the confirming samples were sleep, not wakefulness.
                awakePeriodsTotal += awakeMinutes - threshold;
                if (outOfBed) {
                    outOfBedMinutes -= threshold;
                    outOfBed = false;
                }
                sleepMinutes += threshold;
                awakeMinutes = 0;
                asleep = true;
                ++awakenings;
                sleepRunCount = 0;
                sleepRunStarted = false;
            }
        } else if (hasState(sample, u'0')) {
            ++outOfBedMinutes;
            if (!outOfBed) {
                ++outOfBedCount;
            }
            outOfBed = true;
            // Confirming sleep starts over, while the awake minutes keep adding up.
            sleepRunCount = 0;
        } else {
            // A state other than "2" and "0" ends the out-of-bed stretch, so the next "0" counts
            // as a new one.
            outOfBed = false;
            sleepRunCount = 0;
        }
    }

    // An awake period that did not return to sleep is still in awakeMinutes and stays out of the
    // awakening total and count.
    record.analysisSleeptotaltime = QString::number(sleepMinutes);
    record.analysisSleeptime = payloadTime(sleepOnset.value_or(neverText));
    // Sleep without an interruption has no wake-up time, so "1999/01/01 10:00" is written.
    record.analysisWakeuptime = payloadTime(wakeTime.value_or(neverText));
    record.analysisOutbedtotaltime = QString::number(outOfBedMinutes);
    record.analysisOutbedcnt = QString::number(outOfBedCount);
    record.analysisAwakhalftotaltime = QString::number(awakePeriodsTotal);
    record.analysisAwakhalfcnt = QString::number(awakenings);
    return record;
}

NightAnalysis sleepLogProcess(const std::vector<DailyLogModel>& sleepList, NightAnalysis record,
                              const SensorParameters& parameters, std::optional<qint64> toSleepThreshold) {
    // The temporary views live until the call returns, and the record receives newly written text,
    // not views.
    return sleepLogProcess(viewsOf(sleepList).views, std::move(record), parameters, toSleepThreshold);
}

NightAnalysis dayTimeLogProcess(std::span<const DailyLogView> dayTimeList, NightAnalysis record) {
    qint64 sleeping = 0;
    for (const DailyLogView& sample : dayTimeList) {
        if (hasState(sample, u'2')) {
            ++sleeping;
        }
    }
    // With no daytime samples the total is "0", not an absent value.
    record.analysisDaylighttotaltime = QString::number(sleeping);
    return record;
}

NightAnalysis dayTimeLogProcess(const std::vector<DailyLogModel>& dayTimeList, NightAnalysis record) {
    return dayTimeLogProcess(viewsOf(dayTimeList).views, std::move(record));
}

}  // namespace nocturna
