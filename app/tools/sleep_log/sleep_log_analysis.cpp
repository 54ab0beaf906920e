/*
 * Turns one sleep-log file into its daily analysis. The file is read as text and parsed into rows,
 * the serial number found there looks up the sensor's parameters, and these choose between the
 * standard analysis, the extended one and no record at all. The outer function turns standard
 * exceptions into an error value, so the caller gets a SleepLogAnalysis either way.
 */
#include "app/tools/sleep_log/sleep_log_analysis.h"

#include "app/tools/sleep_log/csv_normal_info.h"
#include "app/tools/sleep_log/csv_velmora_info.h"
#include "app/tools/sleep_log/sleep_log_reader.h"
#include "app/tools/sleep_log/sleep_log_rules.h"

namespace nocturna {
namespace {

std::optional<QString> serialNumber(const SleepLog& log) {
    for (qsizetype index = 0; index < log.rowCount(); ++index) {
        const SleepLogField first = log.row(index).first();
        if (first.textStartsWith(u"SerialNumber:")) {
            return withoutSerialMarker(first.text());
        }
    }
    return std::nullopt;
}

std::optional<IotSensor01AnalysisForm> analyse(const QString& path,
                                               const QHash<QString, IotSensor01ParameterModel>& parameterModels,
                                               std::optional<qint64> toSleepThreshold, const QDateTime& now,
                                               ShiftJisDecoder decodeShiftJis, QStringList& consoleLines) {
    SleepLogText decoded = readSleepLogText(path, decodeShiftJis);
    if (decoded.fromShiftJis) {
        consoleLines.append(QStringLiteral("csvInfo Not utf8 decode with ShiftJIS"));
    }
    const SleepLog log = SleepLog::parse(std::move(decoded.text));

    const std::optional<QString> serial = serialNumber(log);
    // A log without a serial number gives the end iterator, just like a serial that has no entry,
    // so both take the standard analysis below.
    const auto found = serial ? parameterModels.constFind(*serial) : parameterModels.constEnd();
    if (found == parameterModels.constEnd()) {
        return csvNormalInfo(path, log, now);
    }
    const StaticsParam& statics = found->staticsParam;
    // Tested before the completeness check: a sensor of kind "00" that lacks its times yields no
    // record, whereas after that check it would get the standard analysis.
    if (statics.analysisKnd == u"00") {
        return std::nullopt;
    }
    if (!statics.analysisKnd || !statics.startTime || !statics.endTime || !statics.awakhalfTime) {
        return csvNormalInfo(path, log, now);
    }
    if (*statics.analysisKnd == u"01") {
        return csvNormalInfo(path, log, now);
    }
    if (*statics.analysisKnd == u"02") {
        return csvVelmoraInfo(path, log, *found, toSleepThreshold, now, consoleLines);
    }
    return std::nullopt;
}

}  // namespace

SleepLogAnalysis analyseSleepLogFile(QString path, QHash<QString, IotSensor01ParameterModel> parameterModels,
                                     std::optional<qint64> toSleepThreshold, QDateTime now,
                                     ShiftJisDecoder decodeShiftJis) {
    SleepLogAnalysis analysis;
    try {
        // The console lines go into the result by reference, so those written before a throw are
        // still there when a catch block fills in the error.
        analysis.record = analyse(path, parameterModels, toSleepThreshold, now, decodeShiftJis, analysis.consoleLines);
    } catch (const SleepLogError& error) {
        analysis.error = error;
    } catch (const std::exception& error) {
        analysis.error = SleepLogError(path, QString::fromUtf8(error.what()));
    }
    return analysis;
}

}  // namespace nocturna
