#pragma once

#include "app/http/http_reply.h"
#include "app/payloads/alarm_upload.h"
#include "app/payloads/get_token_model.h"
#include "app/payloads/night_analysis.h"
#include "app/payloads/sensor_registration.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace nocturna {

class CloudClient;

// Logs in; stores and yields the login token, or yields nothing on failure.
QCoro::Task<std::optional<GetTokenModel>> getToken(CloudClient& cloud, QString id, QString pw);

// Exchanges the login token for a fresh access token stored in the client.
QCoro::Task<> refreshAccessToken(CloudClient& cloud);

// The sensor endpoints. They never fail because of the network: a request
// without a reply yields nothing. The uploads yield their reply too, because
// only a reply makes the uploaded items count as delivered.
QCoro::Task<std::optional<HttpReply>> iotSensor01Parameter(CloudClient& cloud, std::vector<SensorRegistration> forms);
QCoro::Task<std::optional<HttpReply>> iotSensor01Analysis(CloudClient& cloud, QString officeCode,
                                                          std::vector<NightAnalysis> forms);
QCoro::Task<std::optional<HttpReply>> iotSensor01Alart(CloudClient& cloud, QString officeCode,
                                                       std::vector<AlarmUpload> forms);

}  // namespace nocturna
