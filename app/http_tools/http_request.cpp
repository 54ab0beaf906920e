#include "http_tools/http_request.h"

namespace nocturna {

QCoro::Task<std::optional<GetTokenModel>> getToken(QString, QString) {
    co_return std::nullopt;
}

QCoro::Task<> accesstoken() {
    co_return;
}

QCoro::Task<std::optional<HttpReply>> iotSensor01Parameter(std::vector<IotSensor01ParameterForm>) {
    co_return std::nullopt;
}

QCoro::Task<QString> iotSensor01Analysis(QString, std::vector<IotSensor01AnalysisForm>) {
    co_return QString();
}

QCoro::Task<QString> iotSensor01Alart(QString, std::vector<IotSensor01AlartForm>) {
    co_return QString();
}

}  // namespace nocturna
