#pragma once

#include "app/cloud/login_renewal.h"
#include "app/cloud/requests_stop.h"
#include "app/http/http_exchange.h"
#include "app/http/http_reply.h"
#include "app/http/retry_rule.h"
#include "app/http/wire_format.h"
#include "app/logs/log_files.h"
#include "app/outcome/notice_board.h"
#include "app/payloads/access_token_model.h"
#include "app/payloads/get_token_model.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace nocturna {

inline const QString formContentType = QStringLiteral("application/x-www-form-urlencoded; charset=utf-8");
inline const QString jsonContentType = QStringLiteral("application/json; charset=utf-8");

// Per-request options. A caller that already wrote the params' masked text
// (see maskedJsonText) hands it over so it is not written again.
struct RequestOptions {
    std::optional<QString> contentType;
    std::optional<QString> paramsText;
    // A 401 comes back to the caller unreported, so that it can renew its
    // token and ask again; it reports the refusal itself if it cannot.
    bool returnsRefusal = false;
    // Who hears of this request's failure and retries besides the
    // interceptors.
    RequestObserver* observer = nullptr;
    // A 413 (the body is larger than the server takes) comes back to the
    // caller unreported, so that it can send its items in smaller pieces; it
    // reports the refusal itself if it cannot.
    bool returnsTooLarge = false;
    // The same for a try that timed out or was answered 504 (a gateway gave
    // up waiting): it is not tried again as it stands, since a body the
    // cloud cannot take in time would only be made again and again.
    bool returnsSlowReply = false;
    // A reply in 200 to 299 counts only when it is the API's answer: one that
    // declares HTML, or whose non-empty body is not JSON (a portal's, a
    // proxy's or a maintenance page), fails the request. For the uploads,
    // whose items count as delivered once a reply came.
    bool requiresApiAnswer = false;
};

// How one request ended: its reply, or a 401, 413 or slow reply held back
// for the caller (see RequestOptions), or neither after a failure that was
// reported.
struct PostOutcome {
    std::optional<HttpReply> reply;
    std::optional<HttpFailure> refusal;
};

// Waits between the tries of a request: `wait` long, or less when `stop`
// cancels the waits (the run ends).
using RetryPause = std::function<QCoro::Task<>(std::chrono::milliseconds wait, QPointer<RequestsStop> stop)>;

// The one client of the cloud API in a run and the two tokens it obtained.
// Starts with the built-in base URL and time-out and neither token. Lives on
// the event-loop thread for the whole run.
class CloudClient {
public:
    // Failures and unusual replies are told on `notices` and logged in
    // `logs`; the renewal of a login is timed by the seams' clock. All three
    // outlive it.
    CloudClient(const NoticeBoard& notices, LogFiles& logs, const Seams& seams);
    ~CloudClient();
    CloudClient(const CloudClient&) = delete;
    CloudClient& operator=(const CloudClient&) = delete;

    // The cloud service's base URL, ending with "/"; set before the first request.
    void setBaseUrl(QString baseUrl) { baseUrl_ = std::move(baseUrl); }
    const QString& baseUrl() const { return baseUrl_; }
    // How long one try of a request may take from start to end before it fails.
    void setTransferTimeout(std::chrono::milliseconds timeout) { transferTimeout_ = timeout; }
    // When and how often a request is tried again, and how the waits are
    // made (a timer, unless a test counts them).
    void setRetryPolicy(RetryPolicy policy, RetryPause pause = {});

    // POSTs `params` (a JSON object, or null for no body) to the base URL
    // followed by `path`. Yields the reply when its status lies in 200 to 299
    // and nothing on every failure, which the interceptors have traced,
    // logged and shown by then. A failure that is likely short is tried
    // again (see RetryPolicy) before it counts. Only a redirect that keeps
    // the method and the body (307, 308) within the base URL's origin is
    // followed; any other fails the request like an unreachable server, so
    // no body or token goes to another host and no upload turns into an
    // empty GET. Never throws.
    QCoro::Task<std::optional<HttpReply>> post(QString path, nlohmann::ordered_json params,
                                               RequestOptions options = {});
    // The same, yielding a refusal held back as RequestOptions asks.
    QCoro::Task<PostOutcome> postForOutcome(QString path, nlohmann::ordered_json params, RequestOptions options);
    // Reports a held-back refusal as every other failure is reported.
    void reportFailure(const HttpFailure& failure);

    // For the end of the run: a wait between tries ends now and no try
    // begins from now on; a try still in flight after `abortAfter` is
    // aborted. A request so ended yields no reply and is not reported as a
    // failure (no notice, no error entry): one line in the day's log says it
    // was not sent, and its items stay new. Later calls do nothing.
    void stop(std::chrono::milliseconds abortAfter);
    bool stopping() const { return stop_->stopped(); }

    // Where the client's requests and the cloud calls made with it are logged.
    LogFiles& logs() const { return logs_; }
    const Seams& seams() const { return seams_; }

    std::optional<GetTokenModel> tokenModel;
    std::optional<AccessTokenModel> accessTokenModel;
    LoginRenewal loginRenewal;

private:
    void installInterceptors(const NoticeBoard& notices);

    LogFiles& logs_;
    const Seams& seams_;
    // Any exception on the way ends the request like a failed one: through
    // the interceptors' onError, with a message that names it.
    QCoro::Task<PostOutcome> send(HttpRequestInfo request, RequestOptions options);
    // One try: the request and the redirects it may follow.
    QCoro::Task<ReplyOutcome> exchange(QUrl url, QString contentType, QByteArray body);
    void reportUnexpectedFailure(HttpRequestInfo request, const std::exception& error);
    // A request the end of the run stopped: logged, not reported.
    PostOutcome leftUnsent(const HttpRequestInfo& request, const QString& how);

    QString baseUrl_;
    std::chrono::milliseconds transferTimeout_;
    RetryPolicy retryPolicy_;
    RetryPause pause_;
    std::unique_ptr<RequestsStop> stop_;
    std::unique_ptr<QNetworkAccessManager> client;
    bool cloudSeemsDown = false;
    std::vector<std::unique_ptr<Interceptor>> interceptors;
};

}  // namespace nocturna
