/*
 * Turns one sleep-log file into a night's record, or into the reason there is none. With a
 * readiness, the file is looked at before it is read, so that one not yet settled stays unread,
 * and again afterwards, so that a change during the read is noticed. The sensor's serial number
 * and parameters then choose the analysis. Reasons, stamp and console lines go straight into the
 * shared result while the record is returned, so what was noted before an exception is kept.
 */
#include "app/sleep_log/sleep_log_analysis.h"

#include "app/sleep_log/extended_analysis.h"
#include "app/sleep_log/sleep_log_completeness.h"
#include "app/sleep_log/sleep_log_reader.h"
#include "app/sleep_log/sleep_log_rules.h"
#include "app/sleep_log/summary_analysis.h"

#include <QFileInfo>

namespace nocturna {
namespace {

// The first row whose first field starts with the marker decides. A log without such a row is
// treated like that of a sensor without parameters.
std::optional<QString> serialNumber(const SleepLog& log) {
    for (qsizetype index = 0; index < log.rowCount(); ++index) {
        const SleepLogField first = log.row(index).first();
        if (first.textStartsWith(u"SerialNumber:")) {
            return withoutSerialMarker(first.text());
        }
    }
    return std::nullopt;
}

bool isAheadOfClock(const SleepLogFileStamp& look, const SleepLogReadiness& readiness) {
    // The validity test is needed because Qt orders an invalid date-time before valid ones: an
    // unset limit would put every dated file ahead.
    return readiness.aheadAfter.isValid() && look.modified > readiness.aheadAfter;
}

// Why a file is not settled yet; nothing when it is.
std::optional<QString> notSettled(const SleepLogFileStamp& look, const SleepLogReadiness& readiness) {
    if (isAheadOfClock(look, readiness)) {
        if (!readiness.lookAtPreviousPass) {
            return QStringLiteral("it must look the same at the next pass to be sure it is finished");
        }
        if (*readiness.lookAtPreviousPass != look) {
            return QStringLiteral("it changed since the previous pass, so it may not be finished");
        }
        // Two equal looks settle the file; its time is not held against `settledBefore`.
        return std::nullopt;
    }
    // The limit itself still waits: with `settledBefore` at 10:00:00, a file changed at 10:00:00
    // waits and one changed at 09:59:59 goes on.
    if (look.modified >= readiness.settledBefore) {
        return QStringLiteral("it changed at %1, too recently to be sure it is finished")
            .arg(look.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    return std::nullopt;
}

// Why a file that was read is not ready for its analysis; nothing when it is.
std::optional<QString> notReadyAfterReading(const QString& path, const SleepLog& log,
                                            const std::optional<SleepLogFileStamp>& before,
                                            const SleepLogReadiness& readiness) {
    // The optionals are compared, so a file that vanished during the read differs from its earlier
    // stamp and waits too.
    if (SleepLogFileStamp::of(path) != before) {
        return QStringLiteral("it changed while it was read");
    }
    if (before && before->modified >= readiness.staleBefore) {
        return missingPartOf(log);
    }
    return std::nullopt;
}

std::optional<NightAnalysis> analyse(const QString& path, const QHash<QString, SensorParameters>& parameterModels,
                                     std::optional<qint64> toSleepThreshold, const QDateTime& now,
                                     ShiftJisDecoder decodeShiftJis, const std::optional<SleepLogReadiness>& readiness,
                                     SleepLogAnalysis& analysis) {
    QStringList& consoleLines = analysis.consoleLines;
    // Taken before the bytes are read, since a later stamp could already include a write that the
    // read missed.
    const std::optional<SleepLogFileStamp> before = readiness ? SleepLogFileStamp::of(path) : std::nullopt;
    analysis.stamp = before;
    if (readiness && before) {
        analysis.aheadOfClock = isAheadOfClock(*before, *readiness);
        analysis.waitReason = notSettled(*before, *readiness);
        if (analysis.waitReason) {
            return std::nullopt;
        }
    }
    const SleepLog log = SleepLog::parse(readSleepLogBytes(path), decodeShiftJis);
    if (log.fromShiftJis()) {
        consoleLines.append(QStringLiteral("csvInfo Not utf8 decode with ShiftJIS"));
    }
    if (readiness) {
        analysis.waitReason = notReadyAfterReading(path, log, before, *readiness);
        if (analysis.waitReason) {
            return std::nullopt;
        }
    }

    const std::optional<QString> serial = serialNumber(log);
    const auto found = serial ? parameterModels.constFind(*serial) : parameterModels.constEnd();
    if (found == parameterModels.constEnd()) {
        // Only a file that names its sensor waits here; without a serial number, newer parameters
        // could not change the outcome.
        if (serial && readiness && readiness->parametersMayLackSensors) {
            analysis.waitReason =
                QStringLiteral("the parameters of its sensor %1 are not known yet: the state step failed").arg(*serial);
            return std::nullopt;
        }
        return csvNormalInfo(path, log, now);
    }
    // Must come before the test for missing values: kind "00" without times would otherwise get
    // the standard analysis, and a complete kind "03" the extended one.
    if (const std::optional<QString> kind = kindWithoutRecord(*found)) {
        analysis.noRecordReason =
            QStringLiteral("the analysis kind \"%1\" of its sensor %2 makes no record").arg(*kind, *serial);
        analysis.withoutRecord = SensorWithoutRecord{*serial, *kind};
        return std::nullopt;
    }
    const StaticsParam& statics = found->staticsParam;
    if (!statics.analysisKnd || !statics.startTime || !statics.endTime || !statics.awakhalfTime ||
        *statics.analysisKnd == u"01") {
        return csvNormalInfo(path, log, now);
    }
    return csvVelmoraInfo(path, log, *found, toSleepThreshold, now, consoleLines);
}

}  // namespace

std::optional<QString> kindWithoutRecord(const SensorParameters& parameters) {
    const StaticsParam& statics = parameters.staticsParam;
    if (statics.analysisKnd == u"00") {
        return statics.analysisKnd;
    }
    // A kind such as "03" without an end time returns nothing here and so gets the standard
    // analysis; with all its times it is returned below as making no record.
    if (!statics.analysisKnd || !statics.startTime || !statics.endTime || !statics.awakhalfTime) {
        return std::nullopt;
    }
    if (*statics.analysisKnd == u"01" || *statics.analysisKnd == u"02") {
        return std::nullopt;
    }
    return statics.analysisKnd;
}

std::optional<SleepLogFileStamp> SleepLogFileStamp::of(const QString& path) {
    // A new QFileInfo for each look, because one object caches what it has read and would hide a
    // later change.
    const QFileInfo info(path);
    if (!info.exists()) {
        return std::nullopt;
    }
    return SleepLogFileStamp{info.size(), info.lastModified()};
}

SleepLogAnalysis analyseSleepLogFile(QString path, QHash<QString, SensorParameters> parameterModels,
                                     std::optional<qint64> toSleepThreshold, QDateTime now,
                                     ShiftJisDecoder decodeShiftJis, std::optional<SleepLogReadiness> readiness) {
    SleepLogAnalysis analysis;
    try {
        analysis.record = analyse(path, parameterModels, toSleepThreshold, now, decodeShiftJis, readiness, analysis);
    } catch (const SleepLogError& error) {
        analysis.error = error;
    } catch (const std::exception& error) {
        // Other exceptions, such as the length error of `SleepLog::parse`, carry no path, so it is
        // added here.
        analysis.error = SleepLogError(path, QString::fromUtf8(error.what()));
    }
    return analysis;
}

}  // namespace nocturna
