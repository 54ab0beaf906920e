#pragma once

#include "app/cloud/cloud_client.h"
#include "app/cloud/login_ending.h"
#include "app/http/http_exchange.h"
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

// A caller's way to the cloud: the client, and who hears of the failures
// and retries of the requests made for the caller (nobody, when null).
struct CloudCall {
    CloudCall(CloudClient& client, RequestObserver* observer = nullptr) : client(client), observer(observer) {}
    CloudClient& client;
    RequestObserver* observer;
};

// Logs in; stores the login token and yields how the login ended. A failed
// login is named in the day's log with its cause, and every ending is noted
// by the client's LoginRenewal.
QCoro::Task<LoginEnding> getToken(CloudCall call, QString id, QString pw);

// Logs in with the configured credentials when no login token is held yet
// (the login at start got no reply), through the same once-a-minute limit as
// the renewal of a refused token. Yields whether a login token is held now;
// the LoginRenewal's last ending says why not.
QCoro::Task<bool> logInWhenTokenless(CloudCall call);

// Exchanges the login token for a fresh access token stored in the client.
QCoro::Task<> refreshAccessToken(CloudCall call);

// The sensor endpoints. They never fail because of the network: a request
// without a reply yields nothing. The uploads yield their reply too, because
// only a reply makes the uploaded items count as delivered, and only the
// API's own answer counts as one (not an HTML page or another text in front
// of it). Held back unreported, they yield the refusal of a body too large
// (413) and, for more than one item, a try that timed out or got 504, so
// that the caller can send the items in smaller pieces and report the
// failure when it cannot.
QCoro::Task<std::optional<HttpReply>> iotSensor01Parameter(CloudCall call, std::vector<SensorRegistration> forms);
QCoro::Task<PostOutcome> iotSensor01Analysis(CloudCall call, QString officeCode, std::vector<NightAnalysis> forms);
QCoro::Task<PostOutcome> iotSensor01Alart(CloudCall call, QString officeCode, std::vector<AlarmUpload> forms);

}  // namespace nocturna
