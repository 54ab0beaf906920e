/*
 * Turns each POST into one final outcome: a reply, a refusal held back for the caller, or nothing.
 * Requests enter through post or postForOutcome and run in send, which encodes the body once and
 * loops over tries, while exchange makes one try and follows its permitted redirects. The
 * interceptors hear of the request, its retries and its reply or reported failure. Two pieces of
 * state span all requests of a client: the stop object, checked before each try and after a failed
 * one, and cloudSeemsDown, which suspends retries.
 */
#include "app/cloud/cloud_client.h"

#include "app/cloud/logs_interceptor.h"
#include "app/cloud/masked_json.h"
#include "app/cloud/response_interceptor.h"
#include "app/http/api_answer.h"
#include "app/http/redirect_rule.h"
#include "app/http/request_interceptor.h"
#include "app/http/wire_format.h"
#include "app/logs/log_categories.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QRandomGenerator>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

namespace nocturna {
namespace {

// Waits for the waitsCancelled signal with the delay as its time-out, so whichever comes first
// ends the pause. When the stop is gone or already made it returns at once, because a signal
// emitted earlier would not be heard again.
QCoro::Task<> pauseUnlessStopped(std::chrono::milliseconds wait, QPointer<RequestsStop> stop) {
    if (stop && !stop->stopped()) {
        co_await qCoro(stop.get(), &RequestsStop::waitsCancelled, wait);
    }
}

// Qt does not allow a reply to be deleted directly while its finished signal is being handled, and
// the coroutine may resume from just that signal. Deletion is therefore left to the event loop.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

CloudClient::CloudClient(const NoticeBoard& notices, LogFiles& logs, const Seams& seams)
    : logs_(logs),
      seams_(seams),
      baseUrl_(QStringLiteral(NOCTURNA_DEFAULT_BASE_URL)),
      transferTimeout_(std::chrono::seconds(30)),
      pause_(pauseUnlessStopped),
      stop_(std::make_unique<RequestsStop>()) {
    installInterceptors(notices);
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the complete type to delete it.
CloudClient::~CloudClient() = default;

void CloudClient::setRetryPolicy(RetryPolicy policy, RetryPause pause) {
    retryPolicy_ = std::move(policy);
    // An empty pause brings back the default one, since calling an empty std::function would throw
    // in the middle of a retry.
    pause_ = pause ? std::move(pause) : RetryPause(pauseUnlessStopped);
}

void CloudClient::installInterceptors(const NoticeBoard& notices) {
    client = std::make_unique<QNetworkAccessManager>();
    // The order of insertion is the order in which every hook is called.
    interceptors.push_back(std::make_unique<RequestInterceptor>());
    interceptors.push_back(std::make_unique<LogsInterceptor>());
    interceptors.push_back(std::make_unique<ResponseInterceptor>(notices, logs_));
}

QCoro::Task<std::optional<HttpReply>> CloudClient::post(QString path, nlohmann::ordered_json params,
                                                        RequestOptions options) {
    // This method yields only the reply, so a refusal held back here would be lost without a
    // report. Clearing the three flags makes such failures go through reportFailure.
    options.returnsRefusal = false;
    options.returnsTooLarge = false;
    options.returnsSlowReply = false;
    PostOutcome outcome = co_await postForOutcome(std::move(path), std::move(params), std::move(options));
    co_return std::move(outcome.reply);
}

QCoro::Task<PostOutcome> CloudClient::postForOutcome(QString path, nlohmann::ordered_json params,
                                                     RequestOptions options) {
    HttpRequestInfo request{path, baseUrl(),       std::move(params), options.contentType.value_or(formContentType),
                            {},   options.observer};
    co_return co_await send(std::move(request), std::move(options));
}

void CloudClient::reportFailure(const HttpFailure& failure) {
    for (const auto& interceptor : interceptors) {
        interceptor->onError(failure);
    }
    if (failure.request.observer) {
        failure.request.observer->requestFailed(failure);
    }
}

void CloudClient::stop(std::chrono::milliseconds abortAfter) {
    if (stop_->stopped()) {
        return;
    }
    // The stop is marked before the timer starts, so no new try begins during the grace period.
    // The stop object is also the timer's context: if it is destroyed first, the abort is dropped.
    stop_->stop();
    QTimer::singleShot(abortAfter, stop_.get(), &RequestsStop::abortTries);
}

PostOutcome CloudClient::leftUnsent(const HttpRequestInfo& request, const QString& how) {
    logs_.write(request.path + QStringLiteral(" not sent: ") + how, category::apiInfo);
    return PostOutcome{};
}

void CloudClient::reportUnexpectedFailure(HttpRequestInfo request, const std::exception& error) {
    HttpFailure failure;
    // The masking reads request.params, so it must come before the request is moved into the
    // failure below.
    failure.message =
        maskSecretsIn(QStringLiteral("unexpected failure: ") + QString::fromUtf8(error.what()), request.params);
    failure.unexpected = true;
    failure.request = std::move(request);
    // The report itself must not break the promise that post never throws.
    try {
        reportFailure(failure);
    } catch (const std::exception& reportError) {
        qCCritical(lcHttp, "request to %s failed unexpectedly (%s) and could not be reported: %s",
                   failure.request.path.toUtf8().constData(), failure.message.toUtf8().constData(), reportError.what());
    }
}

QCoro::Task<ReplyOutcome> CloudClient::exchange(QUrl url, QString contentType, QByteArray body) {
    // The base stays fixed while url changes from hop to hop, so each redirect is judged against
    // the configured address and not against the previous hop.
    const QUrl base(baseUrl_);
    for (int redirectsMade = 0;; ++redirectsMade) {
        QNetworkRequest networkRequest(url);
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        networkRequest.setTransferTimeout(int(transferTimeout_.count()));
        // Redirects are judged here, on the finished reply: Qt would follow
        // a 301, 302 or 303 of a POST as a GET without the body.
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

        std::unique_ptr<QNetworkReply, DeleteLater> reply(client->post(networkRequest, body));
        // Aborting finishes the reply, which ends the wait below; send then finds the stop made
        // and logs the request as unsent. The connection goes away with the reply.
        QObject::connect(stop_.get(), &RequestsStop::triesAborted, reply.get(), &QNetworkReply::abort);
        co_await qCoro(reply.get()).waitForFinished();
        const std::optional<RedirectStep> redirect = redirectStep(*reply, base, redirectsMade);
        if (!redirect) {
            co_return readOutcome(*reply, transferTimeout_);
        }
        if (redirect->refusal) {
            co_return ReplyOutcome{std::nullopt, *redirect->refusal};
        }
        // A try the end of the run would no longer abort does not begin.
        if (stop_->stopped()) {
            ReplyOutcome ended;
            ended.failure.message = QStringLiteral("a redirect was not followed: the program is ending");
            co_return ended;
        }
        url = *redirect->follow;
    }
}

QCoro::Task<PostOutcome> CloudClient::send(HttpRequestInfo request, RequestOptions options) {
    try {
        request.paramsText = options.paramsText ? *options.paramsText : maskedJsonTextInPlace(request.params);
        for (const auto& interceptor : interceptors) {
            interceptor->onRequest(request);
        }
        // Encoded once, so every try sends the same bytes.
        const QByteArray body = encodeBody(request.params, request.contentType);
        const auto firstTry = std::chrono::steady_clock::now();
        for (int triesMade = 1;; ++triesMade) {
            // Also catches a pause that the stop cut short: the loop comes back here and leaves
            // before another try.
            if (stop_->stopped()) {
                co_return leftUnsent(request, QStringLiteral("the program is ending"));
            }
            ReplyOutcome outcome = co_await exchange(QUrl(request.baseUrl + request.path), request.contentType, body);
            if (outcome.reply && options.requiresApiAnswer) {
                if (const std::optional<QString> why = whyNotTheApisAnswer(*outcome.reply)) {
                    outcome.failure.message = maskSecretsIn(*why, request.params);
                    // Without its reply the outcome takes the failure path below, like a try that
                    // got no answer.
                    outcome.reply.reset();
                }
            }
            if (outcome.reply) {
                for (const auto& interceptor : interceptors) {
                    interceptor->onResponse(request, *outcome.reply);
                }
                // One accepted reply gives later requests their retries back.
                cloudSeemsDown = false;
                co_return PostOutcome{std::move(outcome.reply), std::nullopt};
            }
            // The end of the run does not wait for another try, nor reports
            // as the cloud's fault a try it aborted itself.
            if (stop_->stopped()) {
                co_return leftUnsent(request, QStringLiteral("the program is ending; its last try ended with: ") +
                                                  outcome.failure.message);
            }
            HttpFailure failure = std::move(outcome.failure);
            // A copy, not a move: should a hook throw, the request is still
            // whole for the report below. Only failed requests pay for it.
            failure.request = request;
            const bool heldBack = options.returnsSlowReply && isSlowReply(failure);
            // A random factor from 0.8 up to just under 1.2, handed to the retry rule; a draw of
            // 0.25, for example, gives 0.9.
            const double jitter = 0.8 + 0.4 * QRandomGenerator::global()->generateDouble();
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - firstTry);
            // No delay means this try was the last: the cloud already seems down, the caller wants
            // the slow reply back, or the retry rule declines.
            const std::optional<std::chrono::milliseconds> delay =
                cloudSeemsDown || heldBack ? std::nullopt
                                           : retryDelay(failure, triesMade, elapsed, retryPolicy_, jitter);
            if (delay) {
                for (const auto& interceptor : interceptors) {
                    interceptor->onRetry(failure, triesMade, *delay);
                }
                if (request.observer) {
                    request.observer->requestRetried();
                }
                co_await pause_(*delay, QPointer(stop_.get()));
                continue;
            }
            // Once a request gave up on a likely-short failure, the next ones
            // try once each until one gets through: a cloud that is down costs
            // a cycle one request's retries, not every request's.
            cloudSeemsDown = isLikelyShort(failure);
            // A failure without a reply counts as status 0, which matches neither 401 nor 413; a
            // timed-out try can still go back to the caller through heldBack.
            const int status = failure.reply ? failure.reply->statusCode : 0;
            if ((options.returnsRefusal && status == 401) || (options.returnsTooLarge && status == 413) || heldBack) {
                co_return PostOutcome{std::nullopt, std::move(failure)};
            }
            reportFailure(failure);
            co_return PostOutcome{};
        }
    } catch (const std::exception& error) {
        // The request is a parameter of the coroutine, declared outside the try block, so it still
        // exists here for the report.
        reportUnexpectedFailure(std::move(request), error);
        co_return PostOutcome{};
    }
}

}  // namespace nocturna
