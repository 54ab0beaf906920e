#include "app/tools/file_handler_csv_info.h"

#include "app/platform/console.h"
#include "app/platform/shift_jis.h"
#include "app/tools/sleep_log/sleep_log_analysis.h"

namespace nocturna {

QCoro::Task<std::optional<IotSensor01AnalysisForm>> csvInfo(QString path,
                                                            QHash<QString, IotSensor01ParameterModel> parameterModels,
                                                            std::optional<qint64> toSleepThreshold, QDateTime now) {
    SleepLogAnalysis analysis = analyseSleepLogFile(std::move(path), std::move(parameterModels), toSleepThreshold,
                                                    std::move(now), decodeShiftJisReplacingInvalid);
    for (const QString& line : analysis.consoleLines) {
        printConsoleLine(line);
    }
    if (analysis.error) {
        throw *analysis.error;
    }
    co_return std::move(analysis.record);
}

}  // namespace nocturna
