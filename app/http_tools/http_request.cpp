/*
 * Calls the cloud API's endpoints and writes what happened to the log files. getToken and
 * accesstoken form a chain: the first stores a token model in HttpManager, the second sends that
 * token and stores the access token model that comes back. The three sensor calls build a JSON
 * body around the access token and go through postSensorRequest. The order is therefore getToken,
 * accesstoken, then the sensor calls; a token not yet obtained is sent as null and does not stop
 * the call.
 */
#include "app/http_tools/http_request.h"

#include "app/http_tools/api_paths.h"
#include "app/http_tools/http_manager.h"
#include "app/http_tools/json_fields.h"
#include "app/http_tools/masked_json.h"
#include "app/tools/log_output_tool.h"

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
void logUnusableReply(const QString& path, const std::exception& error) {
    toSaveLogToFile(QStringLiteral("API Request: ") + path + '\n' + QStringLiteral("Error!\n") +
                        QStringLiteral("message: the reply cannot be used: ") + QString::fromUtf8(error.what()),
                    category::apiError);
}

// Null both before an access token was stored and when the stored model lacks the field.
Json currentAccessToken() {
    const auto& model = HttpManager::shared().accessTokenModel;
    return model && model->accesstoken ? Json(model->accesstoken->toStdString()) : Json(nullptr);
}

template <typename Form>
Json formList(const std::vector<Form>& forms) {
    // Starting from an array makes an empty vector come out as [] and not as null.
    Json list = Json::array();
    list.get_ref<Json::array_t&>().reserve(forms.size());
    for (const Form& form : forms) {
        list.push_back(form.toJson());
    }
    return list;
}

// The shared procedure of the sensor endpoints: log the request, post it as
// JSON without an overlay, log the reply.
QCoro::Task<std::optional<HttpReply>> postSensorRequest(QString path, Json body) {
    // Taken before body is moved away; passing it on in the options spares post a second pass over
    // a large upload.
    const QString paramsText = maskedJsonTextInPlace(body);
    QString text = QStringLiteral("API Request: ") + path + '\n' + QStringLiteral("Params:\n") + paramsText + '\n';
    // Built apart from the co_await: this compiler mishandles a braced
    // temporary with a QString inside an awaited call.
    RequestOptions options{jsonContentType, paramsText};
    std::optional<HttpReply> reply =
        co_await HttpManager::shared().post(path, std::move(body), false, std::move(options));
    // No log entry here: the interceptors have already heard of the failure.
    if (!reply) {
        co_return std::nullopt;
    }
    text += responseLines(path, *reply) + '\n' + QStringLiteral("Data:\n") + maskedReplyText(path, reply->body);
    toSaveLogToFile(text, category::apiInfo);
    // A 201 or 204 also reaches the caller as a reply, unlike in getToken.
    co_return reply;
}

Json uploadEnvelope(const QString& officeCode, Json forms) {
    Json body = objectWithRoomFor(3);
    body["office_code"] = officeCode.toStdString();
    body["statics_param"] = std::move(forms);
    body["accesstoken"] = currentAccessToken();
    return body;
}

}  // namespace

QCoro::Task<std::optional<GetTokenModel>> getToken(QString id, QString pw) {
    QString text = QStringLiteral("API Request: ") + tokenPath + '\n';
    Json fields = Json::object();
    fields["id"] = id.toStdString();
    fields["pw"] = pw.toStdString();
    const std::optional<HttpReply> reply = co_await HttpManager::shared().post(tokenPath, std::move(fields));
    if (!reply) {
        co_return std::nullopt;
    }
    // Path and status are logged without the body, which holds the token.
    toSaveLogToFile(text + responseLines(tokenPath, *reply), category::apiInfo);
    // post also yields other statuses up to 299, but only a 200 is read for a token.
    if (reply->statusCode != 200) {
        co_return std::nullopt;
    }
    try {
        GetTokenModel model = GetTokenModel::fromJson(reply->body);
        // Stored only after fromJson has succeeded, so an unreadable reply leaves the earlier
        // token in place.
        HttpManager::shared().tokenModel = model;
        co_return model;
    } catch (const std::exception& error) {
        logUnusableReply(tokenPath, error);
        co_return std::nullopt;
    }
}

// Returns nothing to tell success from failure: the result shows only in HttpManager's
// accessTokenModel, which a failed call leaves as it was.
QCoro::Task<> accesstoken() {
    QString text = QStringLiteral("API Request: ") + accessTokenPath + '\n';
    const auto& tokenModel = HttpManager::shared().tokenModel;
    Json fields = Json::object();
    fields["token"] = tokenModel ? Json(tokenModel->token().toStdString()) : Json(nullptr);
    const std::optional<HttpReply> reply =
        co_await HttpManager::shared().post(accessTokenPath, std::move(fields), false);
    if (!reply) {
        co_return;
    }
    toSaveLogToFile(text + responseLines(accessTokenPath, *reply), category::apiInfo);
    if (reply->statusCode != 200) {
        co_return;
    }
    try {
        HttpManager::shared().accessTokenModel = AccessTokenModel::fromJson(reply->body);
    } catch (const std::exception& error) {
        logUnusableReply(accessTokenPath, error);
    }
}

// Unlike the two calls below, this one sends no office_code.
QCoro::Task<std::optional<HttpReply>> iotSensor01Parameter(std::vector<IotSensor01ParameterForm> forms) {
    Json body = objectWithRoomFor(2);
    body["statics_param"] = formList(forms);
    body["accesstoken"] = currentAccessToken();
    co_return co_await postSensorRequest(parameterPath, std::move(body));
}

QCoro::Task<std::optional<HttpReply>> iotSensor01Analysis(QString officeCode,
                                                          std::vector<IotSensor01AnalysisForm> forms) {
    // The body, access token included, is built before the call first waits, so a token stored
    // later does not reach it.
    co_return co_await postSensorRequest(analysisPath, uploadEnvelope(officeCode, formList(forms)));
}

QCoro::Task<std::optional<HttpReply>> iotSensor01Alart(QString officeCode, std::vector<IotSensor01AlartForm> forms) {
    co_return co_await postSensorRequest(alartPath, uploadEnvelope(officeCode, formList(forms)));
}

}  // namespace nocturna
