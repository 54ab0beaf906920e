#include "app/tools/file_handler_csv_info.h"

#include "app/platform/console.h"
#include "app/platform/shift_jis.h"

namespace nocturna {

SleepLogTurn takeSleepLogTurn(SleepLogAnalysis analysis) {
    for (const QString& line : analysis.consoleLines) {
        printConsoleLine(line);
    }
    if (analysis.error) {
        throw *analysis.error;
    }
    return SleepLogTurn{std::move(analysis.record), std::move(analysis.waitReason), std::move(analysis.stamp)};
}

QCoro::Task<SleepLogTurn> csvInfo(QString path, QHash<QString, IotSensor01ParameterModel> parameterModels,
                                  std::optional<qint64> toSleepThreshold, QDateTime now,
                                  std::optional<SleepLogReadiness> readiness) {
    co_return takeSleepLogTurn(analyseSleepLogFile(std::move(path), std::move(parameterModels), toSleepThreshold,
                                                   std::move(now), decodeShiftJisReplacingInvalid, readiness));
}

}  // namespace nocturna
