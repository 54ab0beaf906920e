#include "app/tools/file_handler_csv_info.h"

#include "app/platform/console.h"
#include "app/platform/shift_jis.h"

namespace nocturna {

QCoro::Task<SleepLogTurn> csvInfo(QString path, QHash<QString, IotSensor01ParameterModel> parameterModels,
                                  std::optional<qint64> toSleepThreshold, QDateTime now,
                                  std::optional<SleepLogReadiness> readiness) {
    SleepLogAnalysis analysis = analyseSleepLogFile(std::move(path), std::move(parameterModels), toSleepThreshold,
                                                    std::move(now), decodeShiftJisReplacingInvalid, readiness);
    for (const QString& line : analysis.consoleLines) {
        printConsoleLine(line);
    }
    if (analysis.error) {
        throw *analysis.error;
    }
    co_return SleepLogTurn{std::move(analysis.record), std::move(analysis.waitReason), std::move(analysis.stamp)};
}

}  // namespace nocturna
