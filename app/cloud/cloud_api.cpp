#include "app/cloud/cloud_api.h"

#include "app/cloud/api_paths.h"
#include "app/cloud/cloud_client.h"
#include "app/cloud/masked_json.h"
#include "app/logs/log_files.h"
#include "app/payloads/json_fields.h"
#include "app/platform/seams.h"

#include <qcoro/qcorosignal.h>

namespace nocturna {
namespace {

using Json = nlohmann::ordered_json;

using api::accessTokenPath;
using api::alartPath;
using api::analysisPath;
using api::parameterPath;
using api::tokenPath;

QString responseLines(const QString& path, const HttpReply& reply) {
    return QStringLiteral("API Response: ") + path + '\n' + QStringLiteral("Code: ") +
           QString::number(reply.statusCode);
}

// A 200 reply that cannot be read is a failed call: it is logged as an error
// and changes nothing.
void logUnusableReply(const CloudClient& cloud, const QString& path, const std::exception& error) {
    cloud.logs().write(QStringLiteral("API Request: ") + path + '\n' + QStringLiteral("Error!\n") +
                           QStringLiteral("message: the reply cannot be used: ") + QString::fromUtf8(error.what()),
                       category::apiError);
}

Json currentAccessToken(const CloudClient& cloud) {
    const auto& model = cloud.accessTokenModel;
    return model && model->accesstoken ? Json(model->accesstoken->toStdString()) : Json(nullptr);
}

template <typename Form>
Json formList(const std::vector<Form>& forms) {
    Json list = Json::array();
    list.get_ref<Json::array_t&>().reserve(forms.size());
    for (const Form& form : forms) {
        list.push_back(form.toJson());
    }
    return list;
}

bool isRefusedToken(const PostOutcome& outcome) {
    return outcome.refusal && outcome.refusal->reply && outcome.refusal->reply->statusCode == 401;
}

// The shared procedure of the sensor endpoints: log the request, post it as
// JSON, log the reply. An access token the cloud refuses is renewed, and the
// request made once more with the new one. `rules` says which failures come
// back held, unlogged, for the caller to send smaller pieces, and whether
// only the API's own answer counts as a reply.
QCoro::Task<PostOutcome> postSensorRequest(CloudCall call, QString path, Json body, RequestOptions rules) {
    CloudClient& cloud = call.client;
    const QString paramsText = maskedJsonTextInPlace(body);
    QString text = QStringLiteral("API Request: ") + path + '\n' + QStringLiteral("Params:\n") + paramsText + '\n';
    // Built apart from the co_await: this compiler mishandles a braced
    // temporary with a QString inside an awaited call.
    rules.contentType = jsonContentType;
    rules.paramsText = paramsText;
    rules.observer = call.observer;
    RequestOptions options = rules;
    options.returnsRefusal = true;
    PostOutcome outcome = co_await cloud.postForOutcome(path, std::move(body), std::move(options));
    if (isRefusedToken(outcome)) {
        // The refusal carries the request, so the body is not copied for a case this rare.
        body = std::move(outcome.refusal->request.params);
        const Json refusedToken = body["accesstoken"];
        co_await refreshAccessToken(call);
        body["accesstoken"] = currentAccessToken(cloud);
        if (body["accesstoken"].is_null() || body["accesstoken"] == refusedToken) {
            outcome.refusal->request.params = std::move(body);
            cloud.reportFailure(*outcome.refusal);
            co_return PostOutcome{};
        }
        cloud.logs().write(QStringLiteral("API Request: ") + path + '\n' +
                               QStringLiteral("The access token was refused (401); sent again with a renewed one."),
                           category::apiInfo);
        outcome = co_await cloud.postForOutcome(path, std::move(body), std::move(rules));
    }
    if (!outcome.reply) {
        co_return outcome;
    }
    text += responseLines(path, *outcome.reply) + '\n' + QStringLiteral("Data:\n") +
            maskedReplyText(path, outcome.reply->body);
    cloud.logs().write(text, category::apiInfo);
    co_return outcome;
}

// The rules of an upload whose items count as delivered once it got a reply:
// only the API's answer is one, and a piece of several items that is too
// large or too slow for the cloud comes back to be sent in halves.
RequestOptions uploadRules(std::size_t items) {
    RequestOptions rules;
    rules.returnsTooLarge = true;
    rules.returnsSlowReply = items > 1;
    rules.requiresApiAnswer = true;
    return rules;
}

Json uploadEnvelope(const CloudClient& cloud, const QString& officeCode, Json forms) {
    Json body = objectWithRoomFor(3);
    body["office_code"] = officeCode.toStdString();
    body["statics_param"] = std::move(forms);
    body["accesstoken"] = currentAccessToken(cloud);
    return body;
}

// Hears how the login request failed, for getToken to tell why, and hands
// the failure and the retries on to the caller's own observer.
class LoginFailureCatch final : public RequestObserver {
public:
    explicit LoginFailureCatch(RequestObserver* next) : next_(next) {}

    void requestFailed(const HttpFailure& failure) override {
        ending = LoginEnding::of(failure);
        if (next_) {
            next_->requestFailed(failure);
        }
    }
    void requestRetried() override {
        if (next_) {
            next_->requestRetried();
        }
    }

    std::optional<LoginEnding> ending;

private:
    RequestObserver* next_;
};

QCoro::Task<LoginEnding> postLoginRequest(CloudCall call, QString id, QString pw) {
    CloudClient& cloud = call.client;
    QString text = QStringLiteral("API Request: ") + tokenPath + '\n';
    Json fields = Json::object();
    fields["id"] = id.toStdString();
    fields["pw"] = pw.toStdString();
    LoginFailureCatch failure(call.observer);
    RequestOptions options{.observer = &failure};
    const std::optional<HttpReply> reply = co_await cloud.post(tokenPath, std::move(fields), std::move(options));
    if (!reply) {
        co_return failure.ending.value_or(LoginEnding::noUsableReply(QStringLiteral("the request failed unreported")));
    }
    cloud.logs().write(text + responseLines(tokenPath, *reply), category::apiInfo);
    if (reply->statusCode != 200) {
        LoginEnding otherStatus;
        otherStatus.kind = LoginEnding::Kind::answeredOtherwise;
        otherStatus.status = reply->statusCode;
        co_return otherStatus;
    }
    try {
        GetTokenModel model = GetTokenModel::fromJson(reply->body);
        cloud.tokenModel = model;
        co_return LoginEnding::loggedInWith(std::move(model));
    } catch (const std::exception& error) {
        logUnusableReply(cloud, tokenPath, error);
        co_return LoginEnding::noUsableReply(QStringLiteral("the reply cannot be used: ") +
                                             QString::fromUtf8(error.what()));
    }
}

}  // namespace

QCoro::Task<LoginEnding> getToken(CloudCall call, QString id, QString pw) {
    CloudClient& cloud = call.client;
    LoginEnding ending = co_await postLoginRequest(call, std::move(id), std::move(pw));
    if (!ending) {
        cloud.logs().write(QStringLiteral("API Request: ") + tokenPath + '\n' + QStringLiteral("Login failed: ") +
                               loginFailureCause(ending) + '.',
                           category::apiInfo);
    }
    cloud.loginRenewal.noteEnding(ending);
    co_return ending;
}

namespace {

// One exchange of the login token for an access token; a 401 comes back
// unreported, since a new login may mend it.
QCoro::Task<PostOutcome> postAccessTokenRequest(CloudCall call) {
    CloudClient& cloud = call.client;
    QString text = QStringLiteral("API Request: ") + accessTokenPath + '\n';
    const auto& tokenModel = cloud.tokenModel;
    Json fields = Json::object();
    fields["token"] = tokenModel ? Json(tokenModel->token().toStdString()) : Json(nullptr);
    RequestOptions options;
    options.returnsRefusal = true;
    options.observer = call.observer;
    PostOutcome outcome = co_await cloud.postForOutcome(accessTokenPath, std::move(fields), std::move(options));
    if (!outcome.reply) {
        co_return outcome;
    }
    cloud.logs().write(text + responseLines(accessTokenPath, *outcome.reply), category::apiInfo);
    if (outcome.reply->statusCode != 200) {
        co_return outcome;
    }
    try {
        cloud.accessTokenModel = AccessTokenModel::fromJson(outcome.reply->body);
    } catch (const std::exception& error) {
        logUnusableReply(cloud, accessTokenPath, error);
    }
    co_return outcome;
}

std::optional<QString> heldLoginToken(const CloudClient& cloud) {
    const auto& tokenModel = cloud.tokenModel;
    return tokenModel ? std::optional(tokenModel->token()) : std::nullopt;
}

// Logs in afresh, `opening` saying in the day's log why. Yields whether a
// login token other than `refused` (any, for nothing) is now held: made
// here, by a renewal that was running, or by one made within the last minute.
QCoro::Task<bool> renewLogin(CloudCall call, std::optional<QString> refused, QString opening) {
    CloudClient& cloud = call.client;
    LoginRenewal& renewal = cloud.loginRenewal;
    if (renewal.running()) {
        co_await qCoro(&renewal, &LoginRenewal::finished);
        co_return heldLoginToken(cloud) != refused;
    }
    if (!renewal.mayBegin(cloud.seams().clock().now())) {
        co_return heldLoginToken(cloud) != refused;
    }
    renewal.begin(cloud.seams().clock().now());
    QString text = std::move(opening);
    bool renewed = false;
    try {
        const LoginCredentials credentials = renewal.credentials();
        const LoginEnding ending = co_await getToken(call, credentials.id, credentials.pw);
        renewed = ending && heldLoginToken(cloud) != refused;
        if (renewed) {
            text += QStringLiteral("Logged in again.");
        } else {
            text += QStringLiteral("The new login failed: ") +
                    (ending ? QStringLiteral("the cloud gave the refused token again") : loginFailureCause(ending)) +
                    '.';
        }
    } catch (const std::exception& error) {
        text += QStringLiteral("The new login could not be made: ") + QString::fromUtf8(error.what());
    }
    cloud.logs().write(text, category::apiInfo);
    renewal.finish(renewed);
    co_return renewed;
}

// The refusal of a login token that could not be renewed. Whoever watches
// the request hears of it as the failure of the login that was to renew it,
// made now or within the last minute: a cloud that did not answer that login
// has not refused the password.
void reportUnrenewedRefusal(CloudCall call, HttpFailure refusal) {
    CloudClient& cloud = call.client;
    const std::optional<LoginEnding>& login = cloud.loginRenewal.lastEnding();
    if (!login || *login || login->kind == LoginEnding::Kind::refused) {
        cloud.reportFailure(refusal);
        return;
    }
    refusal.request.observer = nullptr;
    cloud.reportFailure(refusal);
    if (call.observer) {
        call.observer->requestFailed(login->asFailure());
    }
}

}  // namespace

QCoro::Task<> refreshAccessToken(CloudCall call) {
    CloudClient& cloud = call.client;
    const std::optional<QString> usedToken = heldLoginToken(cloud);
    PostOutcome outcome = co_await postAccessTokenRequest(call);
    if (!outcome.refusal) {
        co_return;
    }
    QString opening = QStringLiteral("API Request: ") + accessTokenPath + '\n' +
                      QStringLiteral("The login token is no longer accepted (401); logging in again.\n");
    if (!co_await renewLogin(call, usedToken, std::move(opening))) {
        reportUnrenewedRefusal(call, std::move(*outcome.refusal));
        co_return;
    }
    outcome = co_await postAccessTokenRequest(call);
    if (outcome.refusal) {
        cloud.reportFailure(*outcome.refusal);
    }
}

QCoro::Task<bool> logInWhenTokenless(CloudCall call) {
    if (heldLoginToken(call.client)) {
        co_return true;
    }
    QString opening = QStringLiteral("API Request: ") + tokenPath + '\n' +
                      QStringLiteral("No login token is held; logging in again.\n");
    co_return co_await renewLogin(call, std::nullopt, std::move(opening));
}

QCoro::Task<std::optional<HttpReply>> iotSensor01Parameter(CloudCall call, std::vector<SensorRegistration> forms) {
    Json body = objectWithRoomFor(2);
    body["statics_param"] = formList(forms);
    body["accesstoken"] = currentAccessToken(call.client);
    const RequestOptions rules;
    co_return (co_await postSensorRequest(call, parameterPath, std::move(body), rules)).reply;
}

QCoro::Task<PostOutcome> iotSensor01Analysis(CloudCall call, QString officeCode, std::vector<NightAnalysis> forms) {
    const RequestOptions rules = uploadRules(forms.size());
    co_return co_await postSensorRequest(call, analysisPath, uploadEnvelope(call.client, officeCode, formList(forms)),
                                         rules);
}

QCoro::Task<PostOutcome> iotSensor01Alart(CloudCall call, QString officeCode, std::vector<AlarmUpload> forms) {
    const RequestOptions rules = uploadRules(forms.size());
    co_return co_await postSensorRequest(call, alartPath, uploadEnvelope(call.client, officeCode, formList(forms)),
                                         rules);
}

}  // namespace nocturna
