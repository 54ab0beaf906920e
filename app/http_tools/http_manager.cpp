#include "app/http_tools/http_manager.h"

#include "app/http_tools/failure_watch.h"
#include "app/http_tools/logs_interceptor.h"
#include "app/http_tools/masked_json.h"
#include "app/http_tools/request_interceptor.h"
#include "app/http_tools/response_interceptor.h"
#include "app/http_tools/wire_format.h"
#include "app/platform/seams.h"
#include "app/tools/failure_log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace nocturna {
namespace {

struct ClientSettings {
    QString baseUrl = QStringLiteral(NOCTURNA_DEFAULT_BASE_URL);
    std::chrono::milliseconds transferTimeout = std::chrono::seconds(30);
};

ClientSettings& settings() {
    static ClientSettings instance;
    return instance;
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

HttpManager::HttpManager() { internal(); }

HttpManager& HttpManager::shared() {
    static HttpManager instance;
    return instance;
}

void HttpManager::setBaseUrl(QString baseUrl) { settings().baseUrl = std::move(baseUrl); }

QString HttpManager::baseUrl() { return settings().baseUrl; }

void HttpManager::setTransferTimeout(std::chrono::milliseconds timeout) { settings().transferTimeout = timeout; }

void HttpManager::resetForTests() {
    settings() = ClientSettings{};
    shared().tokenModel.reset();
    shared().accessTokenModel.reset();
}

void HttpManager::internal() {
    if (client) {
        return;
    }
    client = std::make_unique<QNetworkAccessManager>();
    interceptors.push_back(std::make_unique<RequestInterceptor>());
    interceptors.push_back(std::make_unique<LogsInterceptor>());
    interceptors.push_back(std::make_unique<ResponseInterceptor>());
    interceptors.push_back(std::make_unique<FailureWatchInterceptor>());
}

QCoro::Task<std::optional<HttpReply>> HttpManager::post(QString path, nlohmann::ordered_json params, bool hasLoading,
                                                        RequestOptions options) {
    const LoadingGuard overlay(Seams::toast(), hasLoading);
    HttpRequestInfo request{path, baseUrl(), std::move(params), options.contentType.value_or(formContentType), {}};
    co_return co_await send(std::move(request), std::move(options.paramsText));
}

void HttpManager::reportUnexpectedFailure(HttpRequestInfo request, const std::exception& error) {
    HttpFailure failure;
    failure.message =
        maskSecretsIn(QStringLiteral("unexpected failure: ") + QString::fromUtf8(error.what()), request.params);
    failure.unexpected = true;
    failure.request = std::move(request);
    // The report itself must not break the promise that post never throws.
    try {
        for (const auto& interceptor : interceptors) {
            interceptor->onError(failure);
        }
    } catch (const std::exception& reportError) {
        qCCritical(lcHttp, "request to %s failed unexpectedly (%s) and could not be reported: %s",
                   failure.request.path.toUtf8().constData(), failure.message.toUtf8().constData(), reportError.what());
    }
}

QCoro::Task<std::optional<HttpReply>> HttpManager::send(HttpRequestInfo request, std::optional<QString> paramsText) {
    try {
        request.paramsText = paramsText ? *paramsText : maskedJsonTextInPlace(request.params);
        for (const auto& interceptor : interceptors) {
            interceptor->onRequest(request);
        }
        QNetworkRequest networkRequest(QUrl(request.baseUrl + request.path));
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
        networkRequest.setTransferTimeout(int(settings().transferTimeout.count()));
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::NoLessSafeRedirectPolicy);

        std::unique_ptr<QNetworkReply, DeleteLater> reply(
            client->post(networkRequest, encodeBody(request.params, request.contentType)));
        co_await qCoro(reply.get()).waitForFinished();

        const ReplyOutcome outcome = readOutcome(*reply, settings().transferTimeout);
        if (outcome.reply) {
            for (const auto& interceptor : interceptors) {
                interceptor->onResponse(request, *outcome.reply);
            }
            co_return outcome.reply;
        }
        HttpFailure failure = outcome.failure;
        // A copy, not a move: should a hook throw, the request is still whole
        // for the report below. Only failed requests pay for it.
        failure.request = request;
        for (const auto& interceptor : interceptors) {
            interceptor->onError(failure);
        }
        co_return std::nullopt;
    } catch (const std::exception& error) {
        reportUnexpectedFailure(std::move(request), error);
        co_return std::nullopt;
    }
}

}  // namespace nocturna
