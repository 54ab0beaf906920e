#include "app/tools/file_handler_csv_info.h"

#include "app/platform/console.h"
#include "app/tools/csv_normal_info.h"
#include "app/tools/csv_velmora_info.h"
#include "app/tools/saved_parameter_models.h"
#include "app/tools/sleep_log_error.h"
#include "app/tools/sleep_log_reader.h"
#include "app/tools/sleep_log_rules.h"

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

std::optional<IotSensor01AnalysisForm> analyse(const QString& path) {
    SleepLogText decoded = readSleepLogText(path);
    if (decoded.fromShiftJis) {
        printConsoleLine(QStringLiteral("csvInfo Not utf8 decode with ShiftJIS"));
    }
    const SleepLog log = SleepLog::parse(std::move(decoded.text));

    const std::optional<QString> serial = serialNumber(log);
    const auto& models = savedIotSensor01ParameterModels();
    const auto found = serial ? models.constFind(*serial) : models.constEnd();
    if (found == models.constEnd()) {
        return csvNormalInfo(path, log);
    }
    const StaticsParam& statics = found->staticsParam;
    if (statics.analysisKnd == u"00") {
        return std::nullopt;
    }
    if (!statics.analysisKnd || !statics.startTime || !statics.endTime || !statics.awakhalfTime) {
        return csvNormalInfo(path, log);
    }
    if (*statics.analysisKnd == u"01") {
        return csvNormalInfo(path, log);
    }
    if (*statics.analysisKnd == u"02") {
        return csvVelmoraInfo(path, log, *found);
    }
    return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<IotSensor01AnalysisForm>> csvInfo(QString path) {
    try {
        co_return analyse(path);
    } catch (const SleepLogError&) {
        throw;
    } catch (const std::exception& error) {
        throw SleepLogError(path, QString::fromUtf8(error.what()));
    }
}

}  // namespace nocturna
