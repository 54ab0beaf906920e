/*
 * Sends POST requests to the cloud API and turns each outcome into a reply or nothing. post writes
 * the masked text of the parameters and hands the request to send, which tells the interceptors,
 * awaits the network and lets readOutcome judge the result. The same interceptor list then hears
 * either the response or the failure. The base URL and the time-out sit in one settings object
 * that is read anew for each request, so a change applies to the requests made after it.
 */
#include "app/http_tools/http_manager.h"

#include "app/http_tools/logs_interceptor.h"
#include "app/http_tools/masked_json.h"
#include "app/http_tools/request_interceptor.h"
#include "app/http_tools/response_interceptor.h"
#include "app/http_tools/wire_format.h"
#include "app/platform/seams.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdio>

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

// Closes the loading overlay however the request ends.
class OverlayGuard {
public:
    // With shown false the handle stays null and the destructor has nothing to dismiss.
    explicit OverlayGuard(bool shown) : handle_(shown ? Seams::toast().showLoading() : nullptr) {}
    ~OverlayGuard() {
        if (handle_) {
            handle_->dismiss();
        }
    }
    OverlayGuard(const OverlayGuard&) = delete;
    OverlayGuard& operator=(const OverlayGuard&) = delete;

private:
    std::shared_ptr<LoadingHandle> handle_;
};

// The awaiting coroutine can resume inside the reply's own finished signal, where deleting the
// sender directly could crash; the event loop deletes it afterwards.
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
    // send walks this list front to back, so the order here is the order in which each hook runs.
    interceptors.push_back(std::make_unique<RequestInterceptor>());
    interceptors.push_back(std::make_unique<LogsInterceptor>());
    interceptors.push_back(std::make_unique<ResponseInterceptor>());
}

QCoro::Task<std::optional<HttpReply>> HttpManager::post(QString path, nlohmann::ordered_json params, bool hasLoading,
                                                        RequestOptions options) {
    OverlayGuard overlay(hasLoading);
    HttpRequestInfo request{path, baseUrl(), std::move(params), options.contentType.value_or(formContentType), {}};
    try {
        // The secrets are back in params once this returns, so send encodes the real values and
        // not the mask.
        request.paramsText = options.paramsText ? *options.paramsText : maskedJsonTextInPlace(request.params);
        // Awaited here so that an exception from send lands in the catch below.
        co_return co_await send(std::move(request));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "request to %s failed unexpectedly: %s\n", path.toUtf8().constData(), error.what());
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<HttpReply>> HttpManager::send(HttpRequestInfo request) {
    for (const auto& interceptor : interceptors) {
        interceptor->onRequest(request);
    }
    // Plain joining: no slash is added between the two.
    QNetworkRequest networkRequest(QUrl(request.baseUrl + request.path));
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    networkRequest.setTransferTimeout(int(settings().transferTimeout.count()));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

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
    // readOutcome is not given the request, so it is filled in before the hooks see the failure.
    failure.request = std::move(request);
    for (const auto& interceptor : interceptors) {
        interceptor->onError(failure);
    }
    co_return std::nullopt;
}

}  // namespace nocturna
